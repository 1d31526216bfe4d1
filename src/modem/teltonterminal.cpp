/*
 * Builds the reference PDU terminal with the given services and profile unchanged.
 */
#include "teltonterminal.h"

CTeltonTerminal::CTeltonTerminal(GSMTerminalServices services, ModemProfile profile)
    : CWcPDUGSMTerminal(std::move(services), std::move(profile))
{
}
