#pragma once

#include "eim/balanceloadmanager.h"
#include "eim/extinterface.h"
#include "eim/interfaceservices.h"
#include "gsmterminal.h"
#include "gsmterminalservices.h"
#include "modemdetector.h"
#include "scheduling/msgtagservice.h"

#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

// The modem driver classes, by family.
enum class DriverFamily
{
    WavecomPDU,   // CWcPDUGSMTerminal
    IWow3800,     // CIWow3800GSMTerminal
    Telton,       // CTeltonTerminal
    TextMode,     // CWcGSMTerminal, flag 0
    TextModeIWow, // CWcGSMTerminal, flag 1
    Standard,     // CWcPDUGSMTerminal with the standard profile: a modem of any other maker
};

// The external interface "GSMTerminalManager": all the GSM modems of this computer. Init runs the
// modem detection, creates one driver per modem found and opens them side by side, registering
// each SIM with the balance-load manager; SubmitJob turns send jobs into queue items and hands
// them to the modems' outboxes (shared over several modems by the balance-load manager), delete
// and signal jobs go to the modem named. The drivers send and receive in their own threads.
class CGSMTerminalManager : public CExtInterface, public ITerminalServices
{
public:
    enum Result
    {
        TerminalNotCreated = 203,    // a model without a driver
        DetectionNotCompleted = 209, // the detection was cancelled
        NoModemDetected = 210
    };

    // Without a detector, the detection runs alone on the machine's serial devices.
    explicit CGSMTerminalManager(GSMTerminalServices services = GSMTerminalServices::Standard(),
                                 std::shared_ptr<IModemDetector> detector = nullptr);
    ~CGSMTerminalManager() override;

    // 0; 209 when the detection did not complete; 210 when it found no modem; 203 when a model
    // has no driver; a driver's Init code; 221 when the balance-load tables cannot be opened.
    // A failure leaves the drivers made so far for CleanUp.
    int Init(const QString &eimFileName) override;
    void CleanUp() override;
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) override;
    // Each modem's own reader takes its port's bytes as they arrive: nothing to poll.
    void Poll() override {}
    bool NeedsPoll() const override { return false; }
    void CheckMailBox() override {}
    int GetCount() override;
    int GetPendingCount(std::vector<int> &perDevice) override;
    void GetBalance(QString &) override {}

    int GetTerminalQueueCount(int index) override;
    int GetTerminalSignal(int index) override;
    int GetTerminalStatus(int index) override;
    void PauseTerminal(int index) override;
    void ResumeTerminal(int index) override;
    void AddSentCount(const QString &imsi) override;
    void GetTerminalSettings(CGSMTerminalInfo &out, int index) override;
    void GetTerminalTraffic(std::vector<QString> &out, int index) override;
    void GetBalanceLoadInfo(CPerMonthQuotaTerminal &out, int index) override;
    int UpdateBalanceLoad(const CPerMonthQuotaTerminal &setting) override;
    int DeleteTerminalMessages(int index, quint8 mode) override;
    // Copies of the items waiting on the modem, the high-priority ones first.
    std::vector<SMS_ITEM> GetTerminalQueue(int index);

    // A new, not yet initialised driver for the model (case ignored), or null when none fits.
    std::unique_ptr<CGSMTerminal> CreateTerminal(const QString &model) const;
    // The same for a detected modem: a known maker's model takes its family; a modem of any
    // other maker takes the standard family by the SMS modes it accepted.
    std::unique_ptr<CGSMTerminal> CreateTerminal(const CGSMTerminalInfo &modem) const;
    // The driver family the model takes in PDU or text mode; none for a model no driver knows.
    static std::optional<DriverFamily> DriverFamilyOf(const QString &model, bool pduMode);
    // A known model as above. Any other maker's modem: the standard PDU-mode family when PDU
    // mode is on and the modem takes it, else the text-mode driver when the modem takes text
    // mode, else the standard family when it takes PDU mode; none when it took neither.
    static std::optional<DriverFamily> DriverFamilyOf(const CGSMTerminalInfo &modem, bool pduMode);

    CBalanceLoadManager &BalanceLoad() { return m_balanceLoad; }

    // Hands a whole text (one number) to the modem least busy of those whose SIM is not `imsi`,
    // a running one first; false, with nothing handed, when there is none or the manager is
    // closing. For a text that SIM began and could not finish: a phone joins the parts of one
    // message only when they come from one sender.
    bool SendElsewhere(const SMS_ITEM &item, const QString &imsi);

private:
    // Makes the drivers in order up to the first model without one, opens them all at once and
    // registers the SIMs of those that opened, in order up to the first that did not. The first
    // failure in table order (a driver's Init code, then 203 for the missing driver), else 0.
    int OpenTerminals(const QString &eimFileName, const std::vector<CGSMTerminalInfo> &found);
    // Stores the job's items in the send queue, one entry per number, then hands them to the
    // modems. 0, or 225 when the queue could not be written (nothing is handed on).
    int Enqueue(std::vector<SMS_ITEM> &items);
    // At start: the entries a modem had taken get their "unconfirmed" row; the rest go out again.
    int LoadQueue();
    // Hands an item to the modems' outboxes (shared by the balance load over several); ids are
    // the send queue keys of its numbers, in order (none for an item kept in memory only).
    void Dispatch(const SMS_ITEM &item, const std::vector<qint64> &ids);
    // Whether a modem of this start holds the SIM; an empty IMSI matches a modem that gave none.
    bool HasSim(const QString &imsi);
    // Hands a queued item (one number) to the modem that holds the SIM, whatever its place in
    // the table; nothing when none does.
    void DispatchToSim(const QString &imsi, const SMS_ITEM &item);
    void QueueNumbers(const JOB_HEADER &header, const SMS_JOB &job, std::vector<SMS_ITEM> &out);
    void QueueToRecipients(const JOB_HEADER &header, const RECIPIENT_JOB &job,
                           std::vector<SMS_ITEM> &out);
    void QueuePersonalised(const JOB_HEADER &header, const RECIPIENT_JOB &job,
                           std::vector<SMS_ITEM> &out);
    // One item per number and part when the text was cut, else one item for all the numbers.
    void QueueParts(SMS_ITEM item, const QStringList &parts, const QStringList &numbers,
                    std::vector<SMS_ITEM> &out);
    // Fills the contact's greeting name (tag 1) and field tags into the text.
    void PersonalizeMessageByUserID(QString &text, long userID) const;
    // A recipient the message cannot reach: a failed outgoing row and a log line saying why.
    // A queued number's entry leaves the queue with that row.
    void Fail(const SMS_ITEM &item, const QString &number, const QString &why,
              qint64 queueID = 0) const;
    // For an agent's request in server mode, its failure held for the agent, as work for the row
    // that records it, so that the agent is answered, also when it offers the request again;
    // else none. Unconfirmed: it may have gone out all the same.
    std::function<vexa::platform::SqlResult()>
    FailureForAgent(const SMS_ITEM &item, const QString &number, bool unconfirmed = false) const;
    // Runs f on the driver at index under the table's read lock; false for an empty entry.
    template <typename F> bool WithTerminal(int index, F &&f);
    // Runs f on the first driver whose SIM has that IMSI, under the read lock; false for none.
    template <typename F> bool WithSim(const QString &imsi, F &&f);
    void Log(int level, const QString &text) const;

    GSMTerminalServices m_services;
    std::shared_ptr<IModemDetector> m_detector;
    CMsgTagService m_tags;
    CBalanceLoadManager m_balanceLoad;
    // Read by every job, poll and count; written only by Init and CleanUp, which take it alone,
    // so a job submitted during shutdown never meets a driver being destroyed.
    std::shared_mutex m_tableLock;
    std::vector<std::unique_ptr<CGSMTerminal>> m_terminals;
    int m_supportPDU = 1;
    // Whether jobs go through the send queue table: with the program's own services (tests that
    // give their own neighbours keep the jobs in memory).
    bool m_durable = false;
    std::atomic<int> m_supportConcat{1};
    // Set while CleanUp holds the table to close the modems: a modem's own thread that hands a
    // text on then gives up instead of waiting for the table.
    std::atomic<bool> m_closing{false};
};
