#pragma once

#include "extinterface.h"
#include "interfaceregistry.h"
#include "newsmsnotifier.h"
#include "platform/sleepinhibitor.h"
#include "platform/workerthread.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class ITerminalServices;
class IAgentLinkServices;
struct AGENT_CONNECTION;
class CGSMTerminalInfo;
class CPerMonthQuotaTerminal;

// The single door between the engines and the ways an SMS leaves or enters the system. Init
// builds the interfaces EIM.ini lists, initialises them in file order and starts EIReceiver,
// which polls every interface every 20 ms. Jobs go to an interface by its name; the manager also
// holds the EIM.ini [General] and Agent.ini settings the pages, drivers and interfaces read.
//
// Engine threads submit jobs while the program starts and stops, so the interface table sits
// behind a lock and its entries are shared: a job or service call that found an interface keeps
// it alive until the call returns, even when CleanUp runs meanwhile.
class CEIManager
{
public:
    enum Result
    {
        InterfacesNotCreated = 202,
        EventsNotCreated = 205,
        InterfaceNotFound = 222, // SubmitJob: no interface has the job's name
        NotStarted = 224         // a sender found the manager not started
    };
    static constexpr int ReceiverPeriodMs = 20;

    // The sleep inhibitor's program is logind's systemd-inhibit; tests name a stand-in.
    explicit CEIManager(CInterfaceRegistry registry = {},
                        QString sleepInhibitorProgram
                        = QString::fromLatin1(vexa::platform::SleepInhibitor::DefaultProgram));
    virtual ~CEIManager(); // cleans up whatever Init built
    CEIManager(const CEIManager &) = delete;
    CEIManager &operator=(const CEIManager &) = delete;

    // Keeps the machine awake from here to CleanUp (a logind sleep lock; where the system has
    // none, one log line says so), reads the settings, creates and initialises the interfaces in
    // EIM.ini order (the first failure stops the rest), then starts EIReceiver. 0, or the first
    // failure: 601 without an application folder, 202 for a type that is unknown or not built into
    // this program, an interface's own code, 205 when the receiver cannot start.
    int Init();
    // Stops EIReceiver (joined), cleans every interface up in table order and releases them,
    // then lets the machine sleep again.
    void CleanUp();
    int IsStarted() const { return m_started.load() ? 1 : 0; }

    // Hands the job to the interface registered under the header's name (case ignored); 0 when
    // the interface took it. A job no interface takes (no interface of that name, a body that
    // does not fit its type, or the interface refused it) is logged at ATTENTION, leaves a failed
    // outgoing transaction row for each number it names, and gives a non-zero code: 222 for an
    // unknown name, else the interface's own code (223 for a job it does not handle). The caller
    // keeps its records; the interface copies what it keeps.
    int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body);

    // The first interface registered under that name, ignoring case; null when none is.
    std::shared_ptr<CExtInterface> GetExtInterface(const QString &name) const;
    int GetNumOfEI() const;

    // The new-SMS tray notice. Returns 1. The notifier (the user interface) may be changed or
    // removed at any time; a notice in progress finishes first.
    int NotifyNewSMS(int count);
    void SetNewSMSNotifier(INewSMSNotifier *notifier);

    // Services for the pages and drivers: each asks the interface of that name and gives the
    // value shown when it is not registered.
    int GetPendingCount(const QString &name, std::vector<int> &perDevice) const; // 0
    int GetCount(const QString &name) const;                                     // 0
    int GetTerminalQueueCount(int index) const;                                  // 0
    int GetTerminalSignal(int index) const;                                      // -1
    int GetTerminalStatus(int index) const;                                      // -1
    void PauseTerminal(int index) const;
    void ResumeTerminal(int index) const;
    void AddSentCount(const QString &imsi) const;
    void GetTerminalSettings(CGSMTerminalInfo &out, int index) const;      // out unchanged
    void GetTerminalTraffic(std::vector<QString> &out, int index) const;   // out unchanged
    void GetBalanceLoadInfo(CPerMonthQuotaTerminal &out, int index) const; // out unchanged
    int UpdateBalanceLoad(const CPerMonthQuotaTerminal &setting) const;    // 0
    // Deletes the modem's stored SIM messages and waits for its answer (the delete dialog must
    // tell each modem's answer, which a job cannot bring back): a CGSMTerminal::DeleteResult, or
    // -1 when there is no such modem.
    int DeleteSIMMessages(int index, quint8 mode) const; // -1
    int GetAgentState() const;                           // 0
    void GetAgentLastHeartBeat(QString &out) const;      // out unchanged
    // Appends one line per agent connected to the "VexaServer" interface while it listens;
    // nothing without that interface.
    void GetConnectedAgents(std::vector<AGENT_CONNECTION> &out) const;

    // EIM.ini [General] and [VexaServer]; each setter keeps the value and writes its key at once
    // (a failed write leaves the new value held). Settings are read and written from several
    // threads, hence atomics and a lock for the texts.
    int GetRouteToAllAgent() const { return m_routeToAllAgent; }
    void SetRouteToAllAgent(int value);
    quint8 GetValidityPeriod() const { return m_validityPeriod; }
    void SetValidityPeriod(quint8 value);
    quint8 GetNumOfRetry() const { return m_numOfRetry; }
    void SetNumOfRetry(quint8 value);
    int GetServerPortNum() const { return m_serverPortNum; }
    void SetServerPortNum(int value);
    quint8 GetDefaultDCS() const { return m_defaultDCS; }
    quint8 GetHasVP() const { return m_hasVP; }
    int GetSupportConcat() const { return m_supportConcat; }
    void SetSupportConcat(int value); // any non-zero value is held as 1
    quint8 GetTotalSubMsg() const { return m_totalSubMsg; }
    void SetTotalSubMsg(quint8 value);

    // Agent.ini [General]
    int GetAgentPortNum() const { return m_agentPortNum; }
    void SetAgentPortNum(int value);
    int GetUseComputerName() const { return m_useComputerName; }
    void SetUseComputerName(int value);
    QString GetServerIP1() const;
    void SetServerIP1(const QString &value);
    QString GetServerIP2() const;
    void SetServerIP2(const QString &value);
    QString GetAgentName() const;
    void SetAgentName(const QString &value);

    QString GetEIMFileName() const;

private:
    int ReadSettings();
    static void FailJob(const JOB_HEADER &header, const JOB_BODY &body, const QString &reason,
                        int code);
    std::shared_ptr<CExtInterface> CreateExtInterface(const QString &typeName, int position);
    void Publish(std::shared_ptr<CExtInterface> entry, const QString &name);
    template <class Services> std::shared_ptr<Services> Find(QLatin1String name) const;
    void WriteEIMInt(const char *section, const char *key, int value) const;
    static void WriteAgentInt(const char *key, int value);
    void StoreAgentText(QString &member, const char *key, const QString &value);

    CInterfaceRegistry m_registry;
    vexa::platform::SleepInhibitor m_sleepInhibitor;
    vexa::platform::WorkerThread m_receiver;

    // The interface table and the parallel names they were created under, in EIM.ini order; an
    // entry is empty where creation failed.
    mutable std::mutex m_tableLock;
    std::vector<std::shared_ptr<CExtInterface>> m_interfaces;
    QStringList m_names;
    // While CleanUp stops them, the interfaces it took out of the table: a modem that finishes a
    // part meanwhile still has it counted against its SIM.
    std::vector<std::shared_ptr<CExtInterface>> m_stopping;
    // The interfaces the receiver polls; a pass holds the lock, so one taken out is not polled
    // any more once the lock has been had.
    std::mutex m_pollLock;
    std::vector<std::shared_ptr<CExtInterface>> m_polled;

    std::mutex m_noticeLock; // one notice at a time; guards the notifier pointer
    INewSMSNotifier *m_newSMSNotifier = nullptr;

    std::atomic<int> m_routeToAllAgent{0};
    std::atomic<quint8> m_validityPeriod{0};
    std::atomic<quint8> m_numOfRetry{0};
    std::atomic<quint8> m_defaultDCS{0};
    std::atomic<quint8> m_hasVP{0};
    std::atomic<int> m_serverPortNum{0};
    std::atomic<int> m_supportConcat{0};
    std::atomic<int> m_agentPortNum{0};
    std::atomic<int> m_useComputerName{0};
    std::atomic<quint8> m_totalSubMsg{0};
    mutable std::mutex m_textLock;
    QString m_serverIP1;
    QString m_serverIP2;
    QString m_agentName;
    QString m_eimFileName;

    std::atomic<bool> m_started{false};
};
