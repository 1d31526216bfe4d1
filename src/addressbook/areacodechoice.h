#pragma once

#include <QString>

class CBaseAddrBkManager;

// Whether somebody chose the address book's country code: the mark DefaultAreaCodeChosen=1 in
// AddressBook.ini [General], written by the settings page and by the program when it took the
// SIM's home country. Once marked, the program never changes the code by itself.
namespace vexa::addressbook {

bool IsDefaultAreaCodeChosen();
// Stores the country code and the mark.
void ChooseDefaultAreaCode(CBaseAddrBkManager &book, const QString &areaCode);

} // namespace vexa::addressbook
