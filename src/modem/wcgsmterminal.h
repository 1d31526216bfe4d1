#pragma once

#include "wcpdugsmterminal.h"

// The text-mode driver (AT+CMGF=1) of every known model while PDU mode is off: the reference
// driver run with the text-mode profile. Each recipient gets one message, any length, written as
// "AT+CMGS=<number>", then, once the modem's "> " prompt came, the text and Ctrl-Z; numbers and
// texts that could end the message early or run as commands, and the 8-bit and Unicode types, are
// refused with a failure row. Received messages are read whole by their length (AT+CSDH=1).
// modelFlag 1: all-digit senders get the "+" the modem leaves out.
class CWcGSMTerminal : public CWcPDUGSMTerminal
{
public:
    explicit CWcGSMTerminal(int modelFlag,
                            GSMTerminalServices services = GSMTerminalServices::Standard());
    CWcGSMTerminal(GSMTerminalServices services, ModemProfile profile);

    int GetModelFlag() const { return m_profile.decoder.plusPrefix ? 1 : 0; }
    // Personalises the text for the number and sends it as one text-mode message, waiting for
    // the modem's answer; the outcome is not recorded. Called by the outbox thread's loop only.
    void SendTextSMS(const QString &text, const QString &number);
};
