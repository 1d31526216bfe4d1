#pragma once

#include <QString>

namespace vexa::addressbook {

// Copies every contact of the [User] table of "Vexa Main" into [User] of "VexaExt", keeping
// each UserID and every column but the group list. All rows go in one transaction: a row the
// target refuses, or a UserID the target already holds, leaves the target as it was. Returns
// the number of rows copied, or -1 with the reason in error.
int TransferAddressBook(QString &error);

} // namespace vexa::addressbook
