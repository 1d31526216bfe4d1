#pragma once

#include "wcpdugsmterminal.h"

// The PDU-mode driver of "Undefined" modems: the reference driver run with the Telton profile (a
// short opening without caller identification, every part in two writes two seconds apart and
// personalised as it is built, Remarks tags included, 35 waits for its confirmation, the signal
// on every 21st inbox cycle, no deletion, no timed reopening, calls ignored). Its sends honour the
// pause and the forbidden period and show in the traffic view like every other modem's.
class CTeltonTerminal : public CWcPDUGSMTerminal
{
public:
    explicit CTeltonTerminal(GSMTerminalServices services = GSMTerminalServices::Standard(),
                             ModemProfile profile = ModemProfile::Telton());
};
