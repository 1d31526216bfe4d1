#pragma once

#include "atchannel.h"
#include "atreplies.h"
#include "codec/pduunpacker.h"
#include "eim/queueitems.h"
#include "gsmterminalservices.h"
#include "receivedledger.h"

#include <QString>
#include <atomic>
#include <mutex>

// Where a received message was read: routed straight to the terminal (+CMT:), listed (+CMGL:,
// with its index in the memory the listing read) or read back (+CMGR:, the message the owner
// asked for).
struct ReceivedFrom
{
    enum Kind
    {
        Routed,
        Listed,
        ReadBack
    };
    Kind kind = Routed;
    int index = 0; // Listed only
};

// What a response decoder does to its driver: hand on a received item, hang up a call, note a
// message the modem stored.
class IDecoderOwner
{
public:
    virtual ~IDecoderOwner() = default;
    virtual void PutInBox(const SMS_RCV_ITEM &item) = 0;
    // A received message with what identifies it and where it was read, so the owner hands each
    // message on once and deletes a stored one once it is recorded.
    virtual void PutReceived(const SMS_RCV_ITEM &item, const vexa::modem::ReceivedKey &,
                             ReceivedFrom = {})
    {
        PutInBox(item);
    }
    virtual void HangUp() = 0;
    // +CMTI: a message the modem stored instead of routing it; the driver reads it.
    virtual void OnStoredMessage(const vexa::modem::StoredMessage &) {}
};

// What a modem family does differently in the decoder, as data.
struct DecoderVariant
{
    vexa::modem::ResponseLayout layout;
    bool answersCalls = true; // +CLIP: hangs up, records the call and replies to the caller
    bool detailedLog = false; // the PDU decoder's extra log lines
    // The model (case ignored) whose +CMT: PDU follows an empty line; the model named at Init.
    QString blankLineModel;
    // Text mode (AT+CMGF=1): messages are read as text; plusPrefix puts "+" before all-digit
    // senders.
    bool textMode = false;
    bool plusPrefix = false;
};

// Reads what a modem in PDU mode sends back and acts on it. Received messages and calls go to the
// owner's inbox and +CMTI: notices to the owner; +CSQ: sets the signal. Every line that is part of
// a command's answer (information lines and final results) goes to the command channel, which
// pairs it with its command. Unsolicited lines it does not act on are consumed without effect.
class CWcPDUGSMDecoder
{
public:
    explicit CWcPDUGSMDecoder(const GSMTerminalServices &services, DecoderVariant variant = {});
    virtual ~CWcPDUGSMDecoder() = default;

    // Stores the owner and the channel answers go to, and builds the alphabet; the model chooses
    // where a +CMT: PDU starts. 0.
    int Init(IDecoderOwner *owner, vexa::modem::CAtChannel *channel = nullptr,
             const QString &model = {});
    // Appends count bytes as the port delivered them. NUL and other control characters but CR and
    // LF are line noise and dropped; the rest of the read is kept. In text mode only NUL is
    // dropped: a message's text is counted in characters and keeps every one.
    void AppendData(const char *bytes, int count);
    // Consumes every complete response the stream holds, in order; how many it consumed. A
    // response that has not fully arrived holds back what follows it.
    int Decode();
    // Answers go nowhere any more until the next Init.
    void Reset();
    int GetSignal() const { return m_signal.load(); }
    // Whether the modem keeps new messages until they are recorded (it took AT+CNMI=2,1): then a
    // text-mode listing hands on the messages already read too, which were read but not recorded.
    void SetKeepsMessages(bool keeps) { m_keepsMessages = keeps; }

    void ParseStatusLine(const QString &line);
    int OnSignal(const QString &line);
    int OnIncomingCall(const QString &line);

private:
    // Acts on one response taken from the stream.
    void Act(const vexa::modem::ModemResponse &response);
    void Deliver(const QString &pdu, const QString &header, ReceivedFrom from);
    void DeliverText(const vexa::modem::ModemResponse &response, ReceivedFrom from);

    const GSMTerminalServices &m_services;
    DecoderVariant m_variant;
    mutable std::mutex m_lock; // guards the stream, the owner and the channel
    QString m_stream;
    std::atomic<int> m_signal{0};
    std::atomic<bool> m_keepsMessages{false};
    IDecoderOwner *m_owner = nullptr;
    vexa::modem::CAtChannel *m_channel = nullptr;
    CPDUUnpacker m_unpacker;
};
