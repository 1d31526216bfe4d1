#pragma once

#include "codec/packsmscommand.h"
#include "gsmterminal.h"
#include "platform/workerthread.h"
#include "wcpdugsmdecoder.h"

#include <QByteArray>
#include <QStringList>

// The reference modem driver: runs a modem in PDU mode (AT+CMGF=0). Received messages come as
// +CMT: lines straight to the terminal and are read by the decoder on every poll; the inbox thread
// hands them on and does the periodic chores (signal query, deleting read messages); the outbox
// thread sends.
class CWcPDUGSMTerminal : public CGSMTerminal
{
public:
    explicit CWcPDUGSMTerminal(GSMTerminalServices services = GSMTerminalServices::Standard(),
                               DecoderVariant variant = {});
    // Stops and joins both threads before anything they use goes.
    ~CWcPDUGSMTerminal() override;

    int Init(const QString &configFile, int index, int comPort, const QString &imsi,
             const QString &model) override;
    int OpenPort() override;
    void ClosePort() override;
    void ReadPort() override;
    int DeleteMessages(char mode) override;
    int CheckSignal() override;
    int GetSignal() override { return m_decoder.GetSignal(); }
    void HangUp() override;

    // One pass of each thread.
    virtual void CheckInBox();
    // 0 when the cycle is done, 1 when a stop of the outbox thread was seen.
    virtual int CheckOutBox();
    int SendSysMessages();
    void PersonalizeMessage(QString &text, const QString &number) const;
    int PackSMS(const QString &text, const QString &number, char coding, int total,
                unsigned char reference, int sequence);

    // The AT commands, each ending in CR.
    static const QByteArray EchoOff, PduMode, RouteNewMessages, ShowCaller, ListUnread, StopRouting,
        HangUpCall, SignalQuery;
    static QByteArray DeleteCommand(char mode);

private:
    // The send cycle over one queue; the outbox checks the system outbox before each recipient.
    int SendQueue(CMailBox<SMS_ITEM> &box, std::atomic<int> &workCount, std::mutex &trafficLock,
                  QStringList &traffic, bool system);
    // Sends one recipient's text; 0 done, 1 a stop was seen. success is cleared when a part is
    // given up.
    int SendToRecipient(const SMS_ITEM &item, const QString &number, bool &success);
    // One attempt at one part: 1 sent, 0 not sent, -1 a stop was seen.
    int SendPart(const QString &part, const QString &number, char coding, int total,
                 unsigned char reference, int sequence);
    void Send(const QByteArray &command, bool log);
    bool SleepUnlessStopped(std::chrono::milliseconds pause,
                            const vexa::platform::StopEvent &stop) const;
    void InboxCycle();
    void TryHangUp();

    CWcPDUGSMDecoder m_decoder;
    CPackSMSCommand m_encoder;
    QByteArray m_readBuffer;
    static constexpr int ReadBufferSize = 5000;
    vexa::platform::WorkerThread m_inboxThread;
    vexa::platform::WorkerThread m_outboxThread;
    int m_reopenCounter = 0;
    int m_deleteCounter = 0;
    int m_signalCounter = 0;
    std::atomic<bool> m_hangUpPending{false};
};
