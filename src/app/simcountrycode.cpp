/*
 * Replaces the address book's default country code with the calling code of a modem's SIM, and
 * only while that default is still the shipped value and nobody chose it. Modems are tried in the
 * external interface manager's index order. The first one whose IMSI yields a code wins; the
 * change is then logged, posted to the user, and reported as true.
 */
#include "simcountrycode.h"

#include "addressbook/areacodechoice.h"
#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/countrycodes.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/extinterface.h"
#include "eim/gsmterminalinfo.h"
#include "platform/notifier.h"

namespace {

const QString ShippedAreaCode = QStringLiteral("+65");

} // namespace

bool AdoptSimCountryCode(CResourceHandler &handler)
{
    CBaseAddrBkManager *book = handler.GetAddressBookManager();
    const CEIManager *eim = handler.GetEIManager();
    // No change and false when either manager is missing, a code was already chosen, or the
    // default is no longer ShippedAreaCode.
    if (!book || !eim || vexa::addressbook::IsDefaultAreaCodeChosen()
        || book->GetDefaultAreaCode() != ShippedAreaCode)
        return false;
    const int modems = eim->GetCount(QString(ExtInterfaceName::GSMTerminalManager));
    for (int index = 0; index < modems; ++index) {
        CGSMTerminalInfo modem;
        eim->GetTerminalSettings(modem, index);
        const QString code = vexa::addressbook::CallingCodeOfImsi(modem.IMSI);
        if (code.isEmpty())
            continue; // no SIM, or a country the table lacks: the next modem may tell
        // This marks the code chosen, so every later start returns false at the check above.
        vexa::addressbook::ChooseDefaultAreaCode(*book, code);
        handler.Log(CDebugTool::Attention,
                    QStringLiteral("Default country code set to %1 from the SIM of COM%2 (IMSI %3)")
                        .arg(code)
                        .arg(modem.ComPort)
                        .arg(modem.IMSI));
        // The debug log is off by default: the user is told as well.
        vexa::platform::Notifier::Post(
            QStringLiteral("Numbers typed without \"+\" now get the country code %1, the country "
                           "of the SIM in COM%2. It can be changed on the address book settings "
                           "page.")
                .arg(code)
                .arg(modem.ComPort),
            QStringLiteral("Country code"), vexa::platform::NoticeKind::Information);
        // Only the first modem with a code counts: with SIMs of two countries, the lower index
        // decides.
        return true;
    }
    // No modems, or no IMSI that maps to a code: nothing changed.
    return false;
}
