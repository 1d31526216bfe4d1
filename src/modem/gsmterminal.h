#pragma once

#include "atchannel.h"
#include "eim/gsmterminalinfo.h"
#include "eim/mailbox.h"
#include "eim/queueitems.h"
#include "gsmterminalservices.h"
#include "platform/serialcomm.h"
#include "platform/stopevent.h"
#include "platform/workerthread.h"
#include "wcpdugsmdecoder.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

// One GSM modem on one serial port: the queues, the traffic lists, the pause gate, the send window
// and the command channel every driver shares: every modem family writes its commands through
// Command, one at a time, each answer paired with its own command. The opening dialogue, the
// decoder and the two threads are the driver's.
class CGSMTerminal : public IDecoderOwner
{
public:
    // What a deletion of the SIM's stored messages came to.
    enum DeleteResult
    {
        Deleted = 0,
        DeleteStopped = 1, // the thread that asked was told to stop
        DeleteRefused = 2, // the modem answered with an error
        DeleteNoAnswer = 3 // no answer, or the modem is away
    };

    explicit CGSMTerminal(GSMTerminalServices services);
    ~CGSMTerminal() override = default;
    CGSMTerminal(const CGSMTerminal &) = delete;
    CGSMTerminal &operator=(const CGSMTerminal &) = delete;

    virtual int Init(const QString &configFile, int index, int comPort, const QString &imsi,
                     const QString &model);
    virtual int OpenPort() = 0;
    virtual void ClosePort() {}
    // The first step of ClosePort: every thread of the driver is told to stop.
    virtual void SignalStop() {}
    // The sending thread sleeps until an item arrives: each of these wakes it.
    void PutOutBox(const SMS_ITEM &item);
    void PutSysOutBox(const SMS_ITEM &item);
    void PutInBox(const SMS_RCV_ITEM &item) final
    {
        m_inBox.Add({item, std::nullopt, std::nullopt});
    }
    // Puts a received message into the inbox unless it was handed on before (the ledger) or is
    // waiting in the inbox already: a copy left on the SIM, a listing after a restart or a
    // reopen, a message read twice.
    void PutReceived(const SMS_RCV_ITEM &item, const vexa::modem::ReceivedKey &key,
                     ReceivedFrom from = {}) final;
    // Reads what has arrived and hands it to the decoder. The driver's own reader does this as
    // bytes arrive; a call here only reads sooner.
    virtual void ReadPort() { PumpPort(); }
    // A DeleteResult.
    virtual int DeleteMessages(char mode);
    virtual int CheckSignal();
    virtual int GetSignal() { return -1; }

    // The SMS items waiting for this modem: in its outboxes, in the send cycles (until a cycle
    // ends) and deferred recipients; read under the lock a cycle takes its items with, so an item
    // moving from an outbox to a cycle is counted once.
    int GetPendingCount() const;
    int GetOutBoxCount() const { return m_outBox.GetCount(); }
    int GetSysOutBoxCount() const { return m_sysOutBox.GetCount(); }
    int GetInBoxCount() const { return m_inBox.GetCount(); }
    const QString &GetIMSI() const { return m_imsi; }
    const QString &GetModel() const { return m_model; }
    // The name of the modem family the driver runs ("WcPDU", "Standard", "WcText", ...).
    virtual QString GetFamily() const { return {}; }
    // The COM port and serial settings the modem was opened with.
    void GetSettings(CGSMTerminalInfo &out) const;

    // Closes and reopens the port and runs the opening dialogue again; a port that does not come
    // back is handed to the recovery of a modem that went away.
    void ReopenPort();
    void SetSendWindow(bool allowed);
    void Pause();
    void Resume();
    // 1 while sending is not paused and the modem answers; 0 when paused or while it is away.
    int IsRunning() const { return m_running.load() && m_working.load() ? 1 : 0; }
    void GetTraffic(std::vector<QString> &out) const;
    // Copies of the items waiting in the two outboxes, the high-priority outbox first, each
    // behind the items its send cycle has taken out and not finished yet.
    std::vector<SMS_ITEM> GetQueuedItems() const;
    int GetAutoDelete() const { return m_autoDelete; }
    int GetAutoReopenCOM() const { return m_autoReopenCOM; }

    // Counts of the port layer, to show that nothing hammers a device that is away.
    quint64 PortOpenAttempts() const { return m_port.OpenAttempts(); }
    quint64 PortReads() const { return m_port.DeviceReads(); }

protected:
    // Opens the configured port with the stored settings.
    bool OpenDevice();
    // The family's opening dialogue on an open port; false when the modem did not answer. A stop
    // seen during it ends it (false).
    virtual bool StartDialogue(const vexa::platform::StopEvent *stop) = 0;
    // The modem went away (the device hung up, or commands in a row got no answer): logged once,
    // the port closed, its commands given up, the reopening scheduled; meanwhile the terminal
    // reports itself not working and sends nothing.
    void MarkLost(const QString &why);
    // While the modem is away: when the next try is due, reopens the same configured port and
    // runs the opening dialogue again, at 2 s, 5 s, 30 s and then every minute. True when the
    // modem is working (at once when it never went away).
    bool Recover(const vexa::platform::StopEvent *stop);
    // The port's reader: a thread that sleeps until bytes arrive and hands every read to the
    // decoder at once. Started before the port opens, so the opening dialogue is answered.
    void StartReader(const QString &name);
    void StopReader();
    // A close has begun: nothing more is written but the close's own command. Called before the
    // threads' stop events are set, so no write starts after them.
    void BeginClose();
    // The stop events are set: every exchange waiting looks at its stop event now.
    void InterruptWaits() { m_channel.Interrupt(); }
    bool Closing() const { return m_closing.load(); }
    // The sending thread has work: items, a resume, an open send window.
    virtual void WakeSender() {}
    // One command on the line (the caller holds the port lock): see CAtChannel::Exchange. After
    // the close began, nothing is written (Stopped).
    vexa::modem::AtResult Command(const QByteArray &command, std::chrono::milliseconds wait,
                                  std::chrono::milliseconds drain,
                                  const vexa::platform::StopEvent *stop = nullptr, bool log = true,
                                  std::chrono::milliseconds stopGrace = {});
    // The close's own last command, the one write allowed after the close began; skipped when
    // the line still owes an answer (a probe would only delay the close).
    void CloseCommand(const QByteArray &command, std::chrono::milliseconds wait);
    // Reads what the port holds and hands it to the decoder, which takes every complete
    // response. Any thread may call it: reads are taken and appended in order.
    void PumpPort();
    // The driver's decoder takes the bytes of one read and decodes what is complete.
    virtual void Feed(const char *bytes, int count) = 0;

    // Waits at the gate until it opens; false when the stop event was set first.
    bool WaitForGate(const vexa::platform::StopEvent &gate,
                     const vexa::platform::StopEvent &stop) const;
    void Log(int level, const QString &text) const;
    // The numbers of the items, item by item.
    static void AppendNumbers(QStringList &out, const std::vector<SMS_ITEM> &items,
                              size_t from = 0);

    GSMTerminalServices m_services;
    vexa::platform::CSerialComm m_port;
    int m_index = 0;
    std::atomic<int> m_running{1};
    std::atomic<bool> m_working{true}; // the modem answered its opening dialogue
    QString m_model;
    int m_comPort = 0;
    int m_baud = 0;
    int m_dataBits = 0;
    int m_stopBits = 0;
    int m_parity = 0;
    int m_checkSignal = 1;
    QString m_configFile;
    QString m_imsi;
    quint8 m_concatReference = 0;
    int m_autoDelete = 1;
    int m_autoReopenCOM = 0;
    int m_readSize = 5000; // bytes one read of the port takes: the family's read buffer

    // One inbox entry: a received message with its key, or a call record (no key); slot: where
    // the modem keeps it, when it was read from the modem's memory.
    struct InboxEntry
    {
        SMS_RCV_ITEM item;
        std::optional<vexa::modem::ReceivedKey> key;
        std::optional<vexa::modem::StoredMessage> slot;
    };
    // After the entry was handed on: remembered for the keeping time (in the table too unless
    // it was written there with its row).
    void HandedOn(const InboxEntry &entry, bool written = false);
    // The entry was not recorded: it may be put in again.
    void NotHandedOn(const InboxEntry &entry);
    // Where the modem keeps a message read from its memory; none for a routed one.
    virtual std::optional<vexa::modem::StoredMessage> StoredSlot(const ReceivedFrom &)
    {
        return std::nullopt;
    }
    // A message still on the modem was recorded before (a stop came between its row and its
    // deletion): it is deleted now.
    virtual void DeleteLater(const vexa::modem::StoredMessage &) {}
    // A received message waits in the inbox: it is recorded at once.
    virtual void WakeReceiver() {}
    CMailBox<InboxEntry> m_inBox;
    std::mutex m_waitingKeysLock;
    std::set<QString> m_waitingKeys;     // digests of the received messages in the inbox
    mutable CMailBox<SMS_ITEM> m_outBox; // mutable: the traffic snapshot reads it under its lock
    mutable CMailBox<SMS_ITEM> m_sysOutBox;
    // The items the outbox thread is sending; counted from other threads.
    // A send cycle takes the items of an outbox and puts their numbers into its traffic list in
    // one step, so the views see them in one place or the other; they are shown by
    // GetQueuedItems until the cycle forgets them at its end.
    std::vector<SMS_ITEM> TakeQueued(CMailBox<SMS_ITEM> &box, bool system, std::mutex &trafficLock,
                                     QStringList &traffic);
    void ForgetTaken(bool system);
    mutable std::mutex m_takenLock;
    std::vector<SMS_ITEM> m_taken[2]; // normal, high priority
    // Recipients waiting in the driver for a later try or for the modem.
    std::atomic<int> m_deferredCount{0};
    // The recipients of the batch being sent that are not yet done, the current one first.
    mutable std::mutex m_trafficLock;
    QStringList m_traffic;
    mutable std::mutex m_sysTrafficLock;
    QStringList m_sysTraffic;
    QStringList m_deferredTraffic; // under m_trafficLock

    std::mutex m_recoveryLock; // the reopening schedule
    int m_reopenTries = 0;
    QDateTime m_nextReopen;
    std::mutex m_portLock; // every exchange that writes to the port, with its pause
    std::mutex m_readLock; // one read and its hand-over to the decoder at a time, in order
    vexa::modem::CAtChannel m_channel;
    std::mutex m_writeGate; // a write and the start of a close exclude each other
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_busyLogged{false}; // the port's busy state was logged
    bool m_closeWrite = false; // under m_writeGate: the close's own command may be written
    vexa::platform::WorkerThread m_reader;
    vexa::platform::StopEvent m_pauseGate;
    vexa::platform::StopEvent m_sendWindow;
};
