#pragma once

#include "wcpdugsmterminal.h"

// The PDU-mode driver of "iWOW", "WAVECOM WIRELESS CPU" and "Sierra Wireless" modems: the
// reference driver run with the iWOW profile (a quicker opening with AT+CGSMS=1, every part in two
// writes a second apart, 35 waits for its confirmation, a 50 ms inbox period, AutoReopenCOM read,
// the tray notice only with ShowIncomingAlert 1), and the operator query.
class CIWow3800GSMTerminal : public CWcPDUGSMTerminal
{
public:
    explicit CIWow3800GSMTerminal(GSMTerminalServices services = GSMTerminalServices::Standard(),
                                  ModemProfile profile = ModemProfile::IWow3800());

    // Writes AT+COPS? once under the port lock and waits the reply time-out; the answer is only
    // logged. 1 when the inbox thread was told to stop meanwhile, else 0.
    virtual int QueryOperator() { return OperatorQuery(); }
};
