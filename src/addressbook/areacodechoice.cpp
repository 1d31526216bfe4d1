/*
 * Reads and sets the mark in AddressBook.ini [General] that records a chosen country code;
 * choosing stores the code through the address book first, then writes the mark as 1.
 */
#include "areacodechoice.h"

#include "baseaddrbkmanager.h"
#include "core/configmanager.h"

namespace vexa::addressbook {

namespace {

const QString IniFile = QStringLiteral("AddressBook.ini");
const QString Section = QStringLiteral("General");
const QString MarkKey = QStringLiteral("DefaultAreaCodeChosen");

} // namespace

bool IsDefaultAreaCodeChosen()
{
    return CConfigManager(IniFile).Int(Section, MarkKey, 0) != 0;
}

void ChooseDefaultAreaCode(CBaseAddrBkManager &book, const QString &areaCode)
{
    book.SetDefaultAreaCode(areaCode);
    CConfigManager(IniFile).WriteInt(Section, MarkKey, 1);
}

} // namespace vexa::addressbook
