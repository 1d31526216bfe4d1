#pragma once

#include <QString>

namespace vexa::addressbook {

// The international calling code ("+46") of the country a SIM belongs to, read from the mobile
// country code that leads its IMSI. Empty for an IMSI that is not all digits, too short, or whose
// country code is not in the table.
QString CallingCodeOfImsi(const QString &imsi);

} // namespace vexa::addressbook
