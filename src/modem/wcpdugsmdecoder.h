#pragma once

#include "atreplies.h"
#include "codec/pduunpacker.h"
#include "eim/queueitems.h"
#include "gsmterminalservices.h"
#include "sendconfirmation.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

// What a response decoder does to its driver: hand on a received item, hang up a call.
class IDecoderOwner
{
public:
    virtual ~IDecoderOwner() = default;
    virtual void PutInBox(const SMS_RCV_ITEM &item) = 0;
    virtual void HangUp() = 0;
};

// What a modem family does differently in the decoder, as data.
struct DecoderVariant
{
    vexa::modem::ResponseLayout layout;
    bool answersCalls = true; // +CLIP: hangs up, records the call and replies to the caller
    bool detailedLog = false; // the PDU decoder's extra log lines
};

// Reads what a modem in PDU mode sends back and acts on it: received messages and calls go to the
// owner's inbox, +CMGS: and +CMS ERROR: release the send waiting for them, +CSQ: sets the signal.
// Every other line is consumed without effect.
class CWcPDUGSMDecoder
{
public:
    explicit CWcPDUGSMDecoder(const GSMTerminalServices &services, DecoderVariant variant = {});
    virtual ~CWcPDUGSMDecoder() = default;

    // Stores the owner, makes the send confirmation and builds the alphabet. 0.
    int Init(IDecoderOwner *owner);
    void AppendData(const char *bytes);
    // Consumes at most one complete response.
    void Decode();
    // The send confirmation goes; later +CMGS: lines change nothing until the next Init.
    void Reset();
    int GetSignal() const { return m_signal.load(); }
    // The confirmation the outbox thread waits on; null before Init and after Reset. Shared, so a
    // Reset while a send waits never frees what that send holds.
    std::shared_ptr<vexa::modem::CSendConfirmation> SendConfirmation() const;

    void ParseStatusLine(const QString &line);
    int OnSendResult(const QString &line);
    int OnSignal(const QString &line);
    int OnIncomingCall(const QString &line);

private:
    void Deliver(const QString &pdu);

    const GSMTerminalServices &m_services;
    DecoderVariant m_variant;
    mutable std::mutex m_lock; // guards the stream, the owner and the confirmation
    QString m_stream;
    std::atomic<int> m_signal{0};
    IDecoderOwner *m_owner = nullptr;
    std::shared_ptr<vexa::modem::CSendConfirmation> m_confirmation;
    CPDUUnpacker m_unpacker;
};
