#pragma once

#include "eim/extinterface.h"
#include "eim/gsmterminalinfo.h"
#include "eim/interfaceregistry.h"
#include "eim/interfaceservices.h"
#include "eim/mailbox.h"
#include "eim/permonthquotaterminal.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace vexa::test {

// What every recording interface did, in the order it happened across all of them.
class CallLog
{
public:
    void Add(const QString &entry) { m_entries.Add(entry); }
    QStringList Entries() const;

private:
    CMailBox<QString> m_entries;
};

struct SubmittedJob
{
    JOB_HEADER header;
    JOB_BODY body;
};

// A stand-in interface: records its life cycle in the shared log, keeps each job it is given in
// a real mailbox, counts polls, and fails its Init with a chosen code.
class RecordingInterface : public CExtInterface, public ITerminalServices, public IAgentLinkServices
{
public:
    RecordingInterface(QString label, CallLog &log, int initCode = 0)
        : m_label(std::move(label)), m_log(log), m_initCode(initCode)
    {
    }

    int Init(const QString &eimFileName) override;
    void CleanUp() override;
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) override;
    void Poll() override;
    void CheckMailBox() override {}
    int GetCount() override { return 2; }
    int GetPendingCount(std::vector<int> &perDevice) override;
    void GetBalance(QString &text) override { text = m_label; }

    int GetTerminalQueueCount(int index) override { return 10 + index; }
    int GetTerminalSignal(int index) override { return 20 + index; }
    int GetTerminalStatus(int index) override { return index == 1 ? 0 : 1; }
    void PauseTerminal(int index) override { m_log.Add(QString("Pause %1").arg(index)); }
    void ResumeTerminal(int index) override { m_log.Add(QString("Resume %1").arg(index)); }
    void AddSentCount(const QString &imsi) override { m_log.Add("Sent " + imsi); }
    void GetTerminalSettings(CGSMTerminalInfo &out, int index) override
    {
        out.ComPort = 30 + index;
        out.Baud = 9600;
    }
    void GetTerminalTraffic(std::vector<QString> &out, int index) override
    {
        out.push_back(QString("+6590000%1").arg(index));
    }
    void GetBalanceLoadInfo(CPerMonthQuotaTerminal &out, int index) override
    {
        out.IMSI = QString("52501012345678%1").arg(index);
        out.Scheme = CPerMonthQuotaTerminal::QuotaScheme;
    }
    int UpdateBalanceLoad(const CPerMonthQuotaTerminal &setting) override
    {
        m_log.Add("Balance " + setting.IMSI);
        return 221;
    }
    int DeleteTerminalMessages(int index, quint8 mode) override
    {
        m_log.Add(QString("Delete %1 mode %2").arg(index).arg(mode));
        return CGSMTerminalDeleteRefused;
    }
    static constexpr int CGSMTerminalDeleteRefused = 2;
    int GetAgentState() override { return 2; }
    QString GetAgentLastHeartBeat() override { return "December 12, 2026 10:00:00"; }

    QString EIMFileName() const { return m_eimFileName; }
    CMailBox<SubmittedJob> jobs;
    std::atomic<int> submitCode{0}; // SubmitJob's answer; a job refused is not kept
    // Set before use: runs inside SubmitJob, on the caller's thread, before it answers (a test
    // writes the job into a table there, as a durable queue does); a code other than 0 refuses.
    std::function<int()> onSubmit;
    // While set, SubmitJob holds its caller (and the locks it holds) until it is cleared.
    std::atomic<bool> holdSubmit{false};
    std::atomic<bool> inSubmit{false};
    std::atomic<int> polls{0};
    // Set when Poll ran after CleanUp began: the receiver was not joined in time.
    std::atomic<bool> polledAfterCleanUp{false};
    // Set before use: runs inside CleanUp, before it returns (a modem thread that finishes a
    // part while it is being stopped).
    std::function<void()> onCleanUp;
    // While set, Poll holds the receiver until it is cleared.
    std::atomic<bool> holdPoll{false};
    std::atomic<bool> inPoll{false};

private:
    QString m_label;
    CallLog &m_log;
    int m_initCode;
    std::atomic<bool> m_cleanedUp{false};
};

// A registry whose kinds build recording interfaces labelled with the kind's name, the labels
// counted so a test can tell two interfaces of one kind apart ("HTTPSMS#2"). Every interface
// built is kept for the test to look at.
class RecordingKinds
{
public:
    explicit RecordingKinds(CallLog &log) : m_log(log) {}
    // Registers the kinds; an init code per kind makes its interfaces fail Init with it.
    CInterfaceRegistry Registry(const QStringList &kinds, std::map<QString, int> initCodes = {});
    RecordingInterface *Built(int index) const { return m_built.at(size_t(index)); }
    int BuiltCount() const { return int(m_built.size()); }

private:
    CallLog &m_log;
    std::vector<RecordingInterface *> m_built;
    std::map<QString, int> m_counts;
};

} // namespace vexa::test
