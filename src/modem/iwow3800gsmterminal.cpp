/*
 * Passes the services and profile unchanged to the PDU reference terminal.
 */
#include "iwow3800gsmterminal.h"

CIWow3800GSMTerminal::CIWow3800GSMTerminal(GSMTerminalServices services, ModemProfile profile)
    : CWcPDUGSMTerminal(std::move(services), std::move(profile))
{
}
