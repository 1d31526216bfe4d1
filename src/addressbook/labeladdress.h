#pragma once

#include <QStringList>

namespace vexa::addressbook {

// The lines of an address on a 1029 label: an address of at most 35 characters is one line;
// a longer one is cut into lines of whole words (each word with its trailing blank) shorter
// than 35 characters. A word that alone does not fit is broken at 34 characters.
QStringList Wrap1029Address(const QString &address);

} // namespace vexa::addressbook
