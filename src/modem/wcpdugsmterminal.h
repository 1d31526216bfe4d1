#pragma once

#include "codec/packsmscommand.h"
#include "eim/sendqueue.h"
#include "gsmterminal.h"
#include "modemprofile.h"
#include "pendingsend.h"
#include "platform/clock.h"
#include "platform/workerthread.h"
#include "wcpdugsmdecoder.h"

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <unordered_set>

// The reference modem driver: runs a modem in PDU mode (AT+CMGF=0). Received messages come as
// +CMT: lines straight to the terminal and are read by the decoder on every poll; the inbox thread
// hands them on and does the periodic chores (signal query, deleting read messages); the outbox
// thread sends.
//
// It is also the one driver of every other modem family: a family is its ModemProfile (the
// opening dialogue, pauses, chores, how a part is written, where tags are filled) run by this
// send loop and this decoder.
class CWcPDUGSMTerminal : public CGSMTerminal
{
public:
    // The reference family, its pauses those of services.timings.
    explicit CWcPDUGSMTerminal(GSMTerminalServices services = GSMTerminalServices::Standard(),
                               DecoderVariant variant = {});
    // A family by its profile; the profile's timings replace those of services.
    CWcPDUGSMTerminal(GSMTerminalServices services, ModemProfile profile);
    // Stops and joins both threads before anything they use goes.
    ~CWcPDUGSMTerminal() override;

    int Init(const QString &configFile, int index, int comPort, const QString &imsi,
             const QString &model) override;
    int OpenPort() override;
    // Tells both threads and the reader to stop before it waits for the port: a send waiting for
    // its answer ends within the stop grace. Then the close's one command, and a row for every
    // SMS that did not go out. Nothing else is written once it began.
    void ClosePort() override;
    // The first step of ClosePort alone, so an owner can tell every modem before closing each.
    void SignalStop() override;
    int DeleteMessages(char mode) override;
    int CheckSignal() override;
    int GetSignal() override { return m_decoder.GetSignal(); }
    QString GetFamily() const override { return m_profile.family; }
    // The character set the modem took for text mode (AT+CSCS); IRA when it took none.
    QString CharacterSet() const;
    // Called by the decoder: the inbox thread is woken to write the hang-up.
    void HangUp() override;
    // Called by the decoder for +CMTI: the inbox thread reads the message, hands it on and
    // deletes it.
    void OnStoredMessage(const vexa::modem::StoredMessage &stored) override;

    // One pass of each thread.
    virtual void CheckInBox();
    // 0 when the cycle is done, 1 when a stop of the outbox thread was seen. Recipients refused for
    // now, or whose part could not reach the modem, wait in the driver and count as pending.
    virtual int CheckOutBox();
    int SendSysMessages();
    // Tags 1 (the contact's greeting name, 18 characters at most) and 2 (the number) and the
    // contact's "<<field>>" tags, for a number the address book knows.
    void PersonalizeMessage(QString &text, const QString &number) const;
    // Tags 1 and 2 and the contact's Remarks 1 to 5 (tags 10 to 14, 13 characters each); the
    // "<<field>>" tags stay as written.
    void PersonalizeWithRemarks(QString &text, const QString &number) const;
    // Builds one part for the encoder: whole, or as head and body for a family that writes them
    // apart; a family that personalises each part does it here. 1 built, 0 not.
    int PackSMS(const QString &text, const QString &number, char coding, int total,
                unsigned char reference, int sequence);

    // The AT commands, each ending in CR.
    static const QByteArray EchoOff, PduMode, RouteNewMessages, ShowCaller, ListUnread, StopRouting,
        HangUpCall, SignalQuery;
    // How soon a hang-up that found the port held by another exchange is tried again.
    static constexpr std::chrono::milliseconds HangUpRetry{50};
    static QByteArray DeleteCommand(char mode);

protected:
    void Feed(const char *bytes, int count) override;
    void WakeSender() override { m_outboxThread.Wake(); }
    void WakeReceiver() override { m_inboxThread.Wake(); }
    std::optional<vexa::modem::StoredMessage> StoredSlot(const ReceivedFrom &from) override;
    void DeleteLater(const vexa::modem::StoredMessage &slot) override;
    // The opening dialogue on an open port: "AT" answered within a few tries, then the commands of
    // the family. False when the modem did not answer "AT".
    bool StartDialogue(const vexa::platform::StopEvent *stop) override;

    // What one attempt at one part came to.
    enum class PartOutcome
    {
        Sent,        // +CMGS: came
        Refused,     // ERROR, +CMS ERROR or +CME ERROR
        Unconfirmed, // written, but no answer within the wait and the drain
        NotBuilt,    // the encoder refused the part: nothing written
        NotWritten,  // the line was out of step or the write failed: nothing reached the modem
        Unknown,     // written, but the thread was told to stop before the modem answered
        Stopped      // told to stop before anything was written
    };
    // One attempt at one part, written as the profile says (the caller holds no lock). The final
    // result of a refusal in refusal; why a part was not built in m_notBuilt. The send loop
    // around it (pairing, retries, rows, the wait for a modem that went away) is the same for
    // every family.
    PartOutcome SendPart(const QString &part, const QString &number, char coding, int total,
                         unsigned char reference, int sequence, vexa::modem::FinalResult &refusal);
    // The profile's operator query: under the port lock, its pauses around the reply time-out.
    // 1 when the inbox thread was told to stop during the wait, else 0; 0 without a query.
    int OperatorQuery();
    // The two-write forms: the command line, the send prompt (or the part pause), then the body.
    PartOutcome SendInTwoWrites(const QByteArray &head, const QByteArray &body,
                                vexa::modem::FinalResult &refusal);
    // The rest a modem is given after a send (PauseAfterSend), unless nothing was written.
    PartOutcome RestAfterSend(PartOutcome outcome);
    // What the modem's answer to a written part says.
    PartOutcome Confirmation(const vexa::modem::AtResult &result,
                             vexa::modem::FinalResult &refusal);

    const ModemProfile m_profile;
    CMsgTagService m_tags;
    QString m_notBuilt; // why the last part was not built, when its family says

private:
    // Where one recipient's message stands after a go.
    enum class SendProgress
    {
        Done,     // every part sent, or the message failed for good
        Deferred, // a part was refused for now: it waits for its next try
        Waiting,  // a part could not reach the modem: it waits for the modem
        Stopped,
        Elsewhere // another program on the database has taken its entry: not sent from here
    };

    // The send cycle over one queue; the outbox checks the system outbox before each recipient.
    int SendQueue(CMailBox<SMS_ITEM> &box, std::mutex &trafficLock, QStringList &traffic,
                  bool system);
    // Gate, send window and (for the outbox) the system outbox before a recipient: false on stop.
    bool ReadyForRecipient(bool system);
    // Tries again the waiting recipients of the queue whose time has come. 1 stop, -1 the modem
    // is not ready (the cycle ends), 0 done.
    int SendDeferred(bool system);
    PendingSend Prepare(const SMS_ITEM &item, const QString &number, bool &codingLogged);
    SendProgress Continue(PendingSend &send);
    // A part written but never answered: its failed row and the log line saying so; the send
    // goes on with the next part.
    void Unanswered(PendingSend &send, int part, const QString &what);
    // The parts from `from` on are not sent: a failed row and a log line each.
    void FailRest(PendingSend &send, int from, const QString &why);
    // A text this SIM began and whose part `part` it still refuses after its tries: handed whole
    // to another SIM, once, as a new message, with a failed row of the whole text on this SIM
    // saying why. False when it was started again before or no other SIM is there.
    bool StartAgainElsewhere(PendingSend &send, int part);
    void Record(const PendingSend &send, int part, int success, const QString &reason);
    // The row of a send: with its entry's commit when queued, else to the log at once.
    void Keep(const PendingSend &send, GSM_TRANSACTION row);
    // A queued send's entry after a go: removed with its last row when it is done, started again
    // from its first part when handed to another SIM, back to waiting as far as it went when its
    // part was refused for now or never reached the modem; else it stays begun.
    void Settle(const PendingSend &send, SendProgress progress);
    // Work for the commit of a queued send: alongside its last row when that is still to be
    // written, else in the commit's own work.
    void WithLastRow(qint64 queueID, std::function<vexa::platform::SqlResult()> work);
    // Writes the rows and queue work gathered so far in one transaction. False when it could
    // not be written now.
    bool Commit();
    // Takes (CSendQueue::Taken) or begins (OnModem) the entries for this modem in a write of its
    // own; `changed` lists those the queue gave it (another program may hold the rest). False,
    // with why, when it could not be written now or the database refused the take.
    bool WriteTake(const std::vector<qint64> &ids, CSendQueue::State state,
                   std::vector<qint64> &changed, QString &why);
    // Right before a queued send's part goes while its entry is not begun: marks it begun.
    // Nothing when the part may go; else how the send stands (waiting, or another program's).
    std::optional<SendProgress> Begin(const PendingSend &send, int part);
    // The entries this modem took and did not begin wait in the queue again, with the next
    // commit.
    void GiveBackTaken();
    // Whether this modem has taken the entry, begun or not.
    bool Holds(qint64 queueID) const
    {
        return m_onModem.contains(queueID) || m_takenAhead.contains(queueID);
    }
    // A recipient whose entry another program took: logged and passed over.
    void TakenElsewhere(const QString &number);
    // Before item i of the batch goes to the modem: its entry (and a few after it) taken.
    bool TakeOnModem(const std::vector<SMS_ITEM> &work, size_t i);
    void Finish(const PendingSend &send, bool server);
    // Puts what is left of the batch, from number n of item i on, back at the front of the box.
    static void PutBack(CMailBox<SMS_ITEM> &box, const std::vector<SMS_ITEM> &work, size_t i,
                        qsizetype n);
    void Defer(PendingSend send, bool front);
    void UpdateDeferredView();
    // How long the sending thread may sleep: until the modem's next reopening, a deferred
    // recipient's next try, or (nothing waiting) until it is woken.
    std::chrono::milliseconds NextSendWait();
    // After the threads ended: a failed row and a log line for every SMS that did not go out.
    void FailUnsent();
    void InboxCycle();
    // Reads what the modem stored, records what waits in the inbox, then deletes from the modem
    // what was recorded.
    void ReceivePass();
    bool ReceivedWaiting();
    void TryHangUp();
    // Asks for the profile's character sets in order; false on a stop or a lost port.
    bool ChooseCharacterSet(const vexa::platform::StopEvent *stop);
    // Reads the messages +CMTI named (AT+CMGR); each is put into the inbox by the decoder.
    void ReadStoredMessages();
    // Deletes the messages recorded since the last pass (and those that cannot be read).
    void DeleteStoredMessages();
    // Drops what was handed on more than the keeping time ago, once an hour.
    void ForgetOldReceived();

    CWcPDUGSMDecoder m_decoder;
    CPackSMSCommand m_encoder;
    vexa::platform::WorkerThread m_inboxThread;
    vexa::platform::WorkerThread m_outboxThread;
    // Deferred tries and reopenings are due at times of the process clock.
    vexa::platform::ClockWatch m_clockMoved{[this] { m_outboxThread.Wake(); }};
    std::chrono::milliseconds m_pauseAfterSend{0};
    std::chrono::steady_clock::time_point m_nextInboxCycle;
    std::vector<PendingSend> m_deferred; // the outbox thread's own
    // The outbox thread's own: rows of queued sends and queue work not yet committed, the
    // entries (by QueueID) this modem has begun to send and those it has taken and not begun,
    // and how many are taken at once.
    std::vector<GSM_TRANSACTION> m_unsettled;
    std::vector<qint64> m_unsettledIDs; // the entry of each unsettled row
    std::vector<std::function<vexa::platform::SqlResult()>> m_unsettledWork;
    std::unordered_set<qint64> m_onModem;
    std::unordered_set<qint64> m_takenAhead;
    static constexpr std::chrono::milliseconds TakeWindow{100};
    static constexpr int MaxTakeChunk = 64;
    int m_takeChunk = 1;
    std::chrono::steady_clock::time_point m_lastTake;
    int m_deferredInFlight = 0; // taken out of m_deferred for a try
    int m_reopenCounter = 0;
    int m_deleteCounter = 0;
    int m_signalCounter = 0;
    std::atomic<bool> m_hangUpPending{false};
    std::mutex m_storedLock;
    std::vector<vexa::modem::StoredMessage> m_stored;      // named by +CMTI, not yet read
    std::vector<vexa::modem::StoredMessage> m_notRecorded; // read again at the next cycle
    std::vector<vexa::modem::StoredMessage> m_toDelete;    // recorded, still on the modem
    std::optional<vexa::modem::StoredMessage> m_reading;   // the AT+CMGR in progress
    bool m_readDelivered = false;                          // its message reached the inbox
    bool m_readLater = false; // the modem could not be read now: read at the next cycle
    QString m_readMemory;     // the memory AT+CPMS last selected
    QDateTime m_lastForget;
    std::atomic<int> m_characterSet{-1}; // index into the profile's sets; -1 none taken
};
