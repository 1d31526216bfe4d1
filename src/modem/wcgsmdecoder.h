#pragma once

#include "modemprofile.h"
#include "wcpdugsmdecoder.h"

// The decoder of a modem in text mode: the stream, the lock, the confirmation and status lines
// are the PDU decoder's; its own are the +CMT: and +CMGL: readers, which take a message's text
// whole by the header's length (AT+CSDH=1), so no line of a text is ever read as a response.
// With plusPrefix, all-digit senders get a leading "+".
class CWcGSMDecoder : public CWcPDUGSMDecoder
{
public:
    CWcGSMDecoder(const GSMTerminalServices &services, bool plusPrefix)
        : CWcPDUGSMDecoder(services, ModemProfile::TextMode(plusPrefix).decoder)
    {
    }

    // 0 with the sender when the line is the header of an unread listed message; 1 otherwise.
    static int OnListedMessage(const QString &line, QString &sender);
    // 0 with the sender when the line is the header of a routed new message; 1 otherwise.
    static int OnNewMessage(const QString &line, QString &sender);
};
