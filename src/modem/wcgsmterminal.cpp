/*
 * Builds the text-mode driver from the text-mode profile and sends each text through the inherited
 * part sender, dropping the final result it fills in.
 */
#include "wcgsmterminal.h"

CWcGSMTerminal::CWcGSMTerminal(int modelFlag, GSMTerminalServices services)
    : CWcGSMTerminal(std::move(services), ModemProfile::TextMode(modelFlag != 0))
{
}

CWcGSMTerminal::CWcGSMTerminal(GSMTerminalServices services, ModemProfile profile)
    : CWcPDUGSMTerminal(std::move(services), std::move(profile))
{
}

void CWcGSMTerminal::SendTextSMS(const QString &text, const QString &number)
{
    vexa::modem::FinalResult refusal;
    SendPart(text, number, 0, 1, 0, 1, refusal);
}
