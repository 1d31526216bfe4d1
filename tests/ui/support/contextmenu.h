#pragma once

#include <QString>

class QAbstractItemView;

namespace vexa::test {

// Right-clicks the row of a list and picks the command from the pop-up menu that opens, as the
// user does; fails the test when no menu opens.
void ChooseFromRowMenu(QAbstractItemView &list, int row, const QString &command);

} // namespace vexa::test
