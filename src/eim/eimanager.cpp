/*
 * Builds the external interfaces that EIM.ini lists, routes jobs and service calls to them by
 * name, and tears them down. Init reads the settings, creates each interface through the registry
 * and publishes it into the shared table before checking its init code, then starts the receiver
 * thread over the subset that needs polling. SubmitJob and the service wrappers look an interface
 * up under the table lock and hold a shared pointer for the length of the call. CleanUp empties
 * the table into a stopping list, cleans each interface up once it has left the poll list, then
 * stops the receiver and releases the sleep lock.
 */
#include "eimanager.h"

#include "agents/transactionmanager.h"
#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "interfaceservices.h"
#include "netspan/winsockdirectclient.h"
#include "platform/sendpermit.h"
#include "recipientnumbers.h"
#include "vexaserver.h"

#include <system_error>

namespace {

const QString EIMFile = QStringLiteral("EIM.ini");
// The fallback for both EIM.ini [VexaServer] PortNum and Agent.ini [General] PortNum.
constexpr int DefaultLinkPort = int(CWinSockDirectClient::DefaultPort);

// Sends every message of this file to the resource handler's log at the given level.
void Log(int level, const QString &text)
{
    CResourceHandler::GetInstance()->Log(level, text);
}

} // namespace

// 0 too while this program may not send (SendPermit): the engines then keep their work for later,
// or for the program that took the database over.
int CResourceHandler::IsEIManagerStarted() const
{
    // The pointer is read once into a local, so the null check and the IsStarted call use the same
    // manager.
    const CEIManager *manager = m_eiManager;
    return manager && manager->IsStarted() && vexa::platform::SendPermit::Granted() ? 1 : 0;
}

CEIManager::CEIManager(CInterfaceRegistry registry, QString sleepInhibitorProgram)
    : m_registry(std::move(registry)), m_sleepInhibitor(std::move(sleepInhibitorProgram))
{
}

CEIManager::~CEIManager()
{
    CleanUp();
}

int CEIManager::Init()
{
    {
        std::lock_guard lock(m_textLock);
        // Set under the text lock, which guards every string setting.
        m_eimFileName = EIMFile;
    }
    // Incoming SMS and queued sends need the machine awake for as long as the program runs.
    QString reason;
    // A failed acquire is only logged: Init carries on and the program runs without the sleep
    // lock.
    if (!m_sleepInhibitor.Acquire(QStringLiteral("Vexa"),
                                  QStringLiteral("Sending and receiving SMS"), reason))
        Log(CDebugTool::Note,
            QStringLiteral("The machine is not kept awake while Vexa runs: %1").arg(reason));
    // Taken before ReadSettings runs; below, it is used only for the interface count and names.
    const auto eim = CConfigManager(EIMFile).TakeSnapshot();
    // A non-zero code from one of the first four settings reads ends Init before any interface is
    // created.
    if (const int code = ReadSettings())
        return code;

    int numOfEI = 0;
    if (const int code = eim.ReadInt("ExtInterface", "NumOfEI", 0, numOfEI))
        return code;
    // A negative count is logged and treated as zero. For example, NumOfEI=-2 builds no interface,
    // and Init still returns 0 if the receiver starts.
    if (numOfEI < 0) {
        Log(CDebugTool::Attention,
            QStringLiteral("EIM.ini [ExtInterface] NumOfEI is %1: no interface is built")
                .arg(numOfEI));
        numOfEI = 0;
    }

    // Interfaces start strictly in file order and the first failure stops the rest; whatever was
    // created stays in the table for CleanUp.
    for (int i = 0; i < numOfEI; ++i) {
        // Keys are 1-based: the first interface is [EINames] EI1, and the same i + 1 is passed on
        // for the log texts.
        const QString name = eim.String("EINames", QStringLiteral("EI%1").arg(i + 1));
        std::shared_ptr<CExtInterface> entry = CreateExtInterface(name, i + 1);
        if (!entry) {
            // A failed creation still publishes an empty entry with an empty name, so the table
            // keeps one slot for each attempt; GetExtInterface and CleanUp skip empty slots.
            Publish(nullptr, QString());
            return InterfacesNotCreated;
        }
        const int code = entry->Init(EIMFile);
        // Published even when its Init failed, so CleanUp still cleans up an interface that only
        // partly started.
        Publish(entry, name);
        if (code) {
            Log(CDebugTool::Critical,
                QStringLiteral("External interface %1 failed to start (code %2)")
                    .arg(name)
                    .arg(code));
            return code;
        }
    }

    // The receiver polls the interfaces that need it as they stand now: the table does not
    // change until CleanUp. With none to poll it sleeps until it is stopped.
    {
        // The table is read and the poll list rebuilt under both locks, taken table first; the
        // rest of this file takes the two one at a time.
        std::lock_guard tableLock(m_tableLock);
        std::lock_guard pollLock(m_pollLock);
        m_polled.clear();
        for (const auto &entry : m_interfaces) {
            if (entry && entry->NeedsPoll())
                m_polled.push_back(entry);
        }
    }
    // With nothing to poll, the callback returns Forever and the thread sleeps; otherwise a pass
    // runs every 20 ms.
    const auto period = m_polled.empty() ? vexa::platform::WorkerThread::Forever
                                         : std::chrono::milliseconds(ReceiverPeriodMs);
    // A receiver that is already running means Init was called twice.
    bool running = false;
    try {
        // Both a false return and a caught std::system_error leave running false, so Init returns
        // EventsNotCreated and m_started stays false.
        running = m_receiver.Start(
            QStringLiteral("EIReceiver"),
            [this, period] {
                // The poll lock is held across the whole pass, so CleanUp's removal of an
                // interface waits for a poll in progress to end.
                std::lock_guard lock(m_pollLock);
                for (const auto &entry : m_polled)
                    entry->Poll();
                return period;
            },
            [] { Log(CDebugTool::Note, QStringLiteral("EIReceiver Thread exited")); });
    } catch (const std::system_error &error) {
        Log(CDebugTool::Critical, QStringLiteral("EIReceiver thread cannot start: %1")
                                      .arg(QString::fromLocal8Bit(error.what())));
    }
    if (!running)
        return EventsNotCreated;
    // Set only after the receiver started, so IsStarted reports 1 only once Init has run to the
    // end.
    m_started = true;
    return 0;
}

int CEIManager::ReadSettings()
{
    const auto eim = CConfigManager(EIMFile).TakeSnapshot();
    const auto agent = CConfigManager(QStringLiteral("Agent.ini")).TakeSnapshot();
    int value = 0;
    // The first four reads decide whether the files can be read at all; the rest keep their
    // defaults on a failure.
    if (const int code = eim.ReadInt("General", "RouteToAllAgent", 1, value))
        return code;
    // Each value is stored only after its read succeeded. A failed read returns before any later
    // member is touched, while the earlier ones keep their new values.
    m_routeToAllAgent = value;
    if (const int code = eim.ReadInt("General", "ValidityPeriod", 1, value))
        return code;
    // Narrowed to quint8, so a file value of 256 is held as 0.
    m_validityPeriod = static_cast<quint8>(value);
    if (const int code = eim.ReadInt("General", "NumOfRetry", 0, value))
        return code;
    m_numOfRetry = static_cast<quint8>(value);
    // The server side and the agent library fall back on the link's own port; so do the copies
    // the pages show.
    if (const int code = eim.ReadInt("VexaServer", "PortNum", DefaultLinkPort, value))
        return code;
    m_serverPortNum = value;
    m_defaultDCS = static_cast<quint8>(eim.Int("General", "DefaultDCS", 0));
    m_hasVP = static_cast<quint8>(eim.Int("General", "HasVP", 0));
    // Any non-zero value in the file is held as 1; for example, 5 becomes 1.
    m_supportConcat = eim.Int("General", "SupportConcat", 0) != 0 ? 1 : 0;
    m_totalSubMsg = static_cast<quint8>(eim.Int("General", "TotalSubMsg", 2));
    m_agentPortNum = agent.Int("General", "PortNum", DefaultLinkPort);
    m_useComputerName = agent.Int("General", "UseComputerName", 0);
    // The three texts are written under the text lock; the numbers above are atomics and need no
    // lock.
    std::lock_guard lock(m_textLock);
    m_serverIP1 = agent.String("General", "ServerIP1");
    m_serverIP2 = agent.String("General", "ServerIP2");
    m_agentName = agent.String("General", "AgentName");
    return 0;
}

std::shared_ptr<CExtInterface> CEIManager::CreateExtInterface(const QString &typeName, int position)
{
    // A registry hit returns at once, the unique_ptr becoming the shared_ptr the table holds.
    if (std::unique_ptr<CExtInterface> created = m_registry.Create(typeName))
        return created;
    QString reason;
    // The checks go from most to least specific to pick the log text: an empty name, a known kind
    // not registered in this build, a name no registry knows, and last a registered type whose
    // creation gave null.
    if (typeName.isEmpty())
        reason = QStringLiteral("EIM.ini [EINames] EI%1 is missing").arg(position);
    else if (CInterfaceRegistry::IsKnownKind(typeName) && !m_registry.IsRegistered(typeName))
        reason = QStringLiteral("External interface \"%1\" (EIM.ini [EINames] EI%2) is not built "
                                "into this program")
                     .arg(typeName)
                     .arg(position);
    else if (!m_registry.IsRegistered(typeName))
        reason = QStringLiteral("Unknown external interface type \"%1\" in EIM.ini [EINames] EI%2")
                     .arg(typeName)
                     .arg(position);
    else
        reason = QStringLiteral("External interface \"%1\" could not be created").arg(typeName);
    Log(CDebugTool::Critical, reason);
    return nullptr;
}

void CEIManager::Publish(std::shared_ptr<CExtInterface> entry, const QString &name)
{
    // The entry and its name are appended under one lock, so the two lists keep the same length,
    // which GetExtInterface's shared indexing relies on.
    std::lock_guard lock(m_tableLock);
    m_interfaces.push_back(std::move(entry));
    m_names.append(name);
}

void CEIManager::CleanUp()
{
    // Cleared first, so IsStarted, and with it IsEIManagerStarted, report 0 before any interface
    // is stopped.
    m_started = false;
    std::vector<std::shared_ptr<CExtInterface>> interfaces;
    {
        std::lock_guard lock(m_tableLock);
        // The swap empties the table at once, so any lookup from now on finds nothing and its
        // caller gets the default value.
        interfaces.swap(m_interfaces);
        m_names.clear();
        // Copied, not moved: the local vector is still walked below, while AddSentCount searches
        // this one.
        m_stopping = interfaces;
    }
    // The interfaces first, while the receiver still reads for the others: what an interface
    // waits for when told to stop may still arrive. Each leaves the receiver's list (after the
    // poll in progress) before its clean-up, so none is polled during or after it. Outside the
    // table lock: an interface's threads may still ask the manager for things while they are
    // being joined.
    for (const auto &entry : interfaces) {
        if (!entry)
            continue;
        {
            std::lock_guard lock(m_pollLock);
            // std::erase drops every copy of the pointer; waiting for the lock is what holds this
            // step until a poll pass in progress ends.
            std::erase(m_polled, entry);
        }
        entry->CleanUp();
    }
    {
        std::lock_guard lock(m_tableLock);
        // Cleared only after every interface's CleanUp has returned, so a sent count reported
        // during any of them still reaches the modem manager.
        m_stopping.clear();
    }
    // By now every interface of the table has left the poll list, so the receiver being joined has
    // nothing left to poll.
    m_receiver.Stop();
    m_sleepInhibitor.Release();
}

std::shared_ptr<CExtInterface> CEIManager::GetExtInterface(const QString &name) const
{
    std::lock_guard lock(m_tableLock);
    // A linear scan in table order that ignores case, so of two equal names the first wins and
    // empty slots are passed over.
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_interfaces[size_t(i)] && m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return m_interfaces[size_t(i)];
    }
    return nullptr;
}

int CEIManager::GetNumOfEI() const
{
    std::lock_guard lock(m_tableLock);
    // Empty slots count too, so this is the number of creation attempts, not of working
    // interfaces.
    return static_cast<int>(m_interfaces.size());
}

int CEIManager::SubmitJob(const JOB_HEADER &header, const JOB_BODY &body)
{
    // A program that may not send takes no SMS job: the sender keeps it as before a start, and
    // no failed row is written for what another program may still send.
    const bool sms = std::holds_alternative<SMS_JOB>(body)
                     || std::holds_alternative<RECIPIENT_JOB>(body);
    // Only SMS and recipient bodies need the send permit; other job kinds pass this check without
    // it.
    if (sms && !vexa::platform::SendPermit::Granted()) {
        Log(CDebugTool::Attention,
            QStringLiteral("Job of type %1 for \"%2\" not taken (code %3): this program may not "
                           "send now")
                .arg(header.JobType)
                .arg(header.InterfaceName)
                .arg(int(NotStarted)));
        return NotStarted;
    }
    // Checked before the lookup, so a body of the wrong kind fails with JobRefused even when no
    // interface has the name.
    if (!BodyFitsJobType(header.JobType, body)) {
        FailJob(header, body, QStringLiteral("its body is of another kind"),
                CExtInterface::JobRefused);
        return CExtInterface::JobRefused;
    }
    const auto target = GetExtInterface(header.InterfaceName);
    if (!target) {
        FailJob(header, body, QStringLiteral("no interface has that name"), InterfaceNotFound);
        return InterfaceNotFound;
    }
    // The interface's own code is passed back unchanged, and FailJob records that same code.
    const int code = target->SubmitJob(header, body);
    if (code)
        FailJob(header, body, QStringLiteral("the interface refused it"), code);
    return code;
}

void CEIManager::FailJob(const JOB_HEADER &header, const JOB_BODY &body, const QString &reason,
                         int code)
{
    QString text;
    QStringList numbers;
    // Stays 0 for a recipient job, so its failed rows carry no job ID.
    long agentID = 0;
    if (const auto *sms = std::get_if<SMS_JOB>(&body)) {
        text = sms->Message;
        agentID = sms->JobID;
        for (const QString &number : sms->Numbers) {
            // Empty numbers are dropped, so no row is written for a blank slot.
            if (!number.isEmpty())
                numbers << number;
        }
    } else if (const auto *recipients = std::get_if<RECIPIENT_JOB>(&body)) {
        text = recipients->Message;
        numbers = RecipientJobNumbers(recipients->Recipients);
    }
    Log(CDebugTool::Attention,
        QStringLiteral("Job of type %1 for \"%2\" not sent (code %3): %4; %5 number(s) failed")
            .arg(header.JobType)
            .arg(header.InterfaceName)
            .arg(code)
            .arg(reason)
            .arg(numbers.size()));
    CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager();
    // Without a transaction manager, only the log line above is written.
    if (!log)
        return;
    // For example, the reason "no interface has that name" with code 222 gives "not sent: no
    // interface has that name (code 222)".
    const QString why = QStringLiteral("not sent: %1 (code %2)").arg(reason).arg(code);
    for (const QString &number : numbers)
        log->AddRecord(agentID, CTransactionManager::Outgoing, text, number, 0, QString(),
                       QDateTime(), why);
}

int CEIManager::NotifyNewSMS(int count)
{
    std::lock_guard lock(m_noticeLock);
    // With no notifier, nothing is shown, yet the result is still 1.
    if (!m_newSMSNotifier)
        return 1;
    CResourceHandler *handler = CResourceHandler::GetInstance();
    NewSMSNotice notice;
    notice.count = count;
    // Only a sound setting of exactly 1 plays the tune.
    notice.playTune = handler->GetSound() == 1;
    // Decided under the notice lock, so two inbox threads never both add the icon.
    notice.addNewSMSIcon = handler->GetNewSMSIconFlag() == 0;
    // The flag is set before ShowNewSMS, so a later notice reads 1 and asks for no second icon.
    if (notice.addNewSMSIcon)
        handler->SetNewSMSIconFlag(1);
    m_newSMSNotifier->ShowNewSMS(notice);
    return 1;
}

void CEIManager::SetNewSMSNotifier(INewSMSNotifier *notifier)
{
    std::lock_guard lock(m_noticeLock);
    m_newSMSNotifier = notifier;
}

template <class Services> std::shared_ptr<Services> CEIManager::Find(QLatin1String name) const
{
    // dynamic_pointer_cast gives null both when no interface has the name and when the one found
    // lacks Services, so callers treat the two cases alike.
    return std::dynamic_pointer_cast<Services>(GetExtInterface(name));
}

int CEIManager::GetPendingCount(const QString &name, std::vector<int> &perDevice) const
{
    const auto target = GetExtInterface(name);
    return target ? target->GetPendingCount(perDevice) : 0;
}

int CEIManager::GetCount(const QString &name) const
{
    const auto target = GetExtInterface(name);
    return target ? target->GetCount() : 0;
}

int CEIManager::GetTerminalQueueCount(int index) const
{
    // The modem manager is looked up by name at each call, so once CleanUp has emptied the table
    // these wrappers return their defaults.
    const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager);
    return terminals ? terminals->GetTerminalQueueCount(index) : 0;
}

int CEIManager::GetTerminalSignal(int index) const
{
    const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager);
    return terminals ? terminals->GetTerminalSignal(index) : -1;
}

int CEIManager::GetTerminalStatus(int index) const
{
    const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager);
    return terminals ? terminals->GetTerminalStatus(index) : -1;
}

void CEIManager::PauseTerminal(int index) const
{
    if (const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager))
        terminals->PauseTerminal(index);
}

void CEIManager::ResumeTerminal(int index) const
{
    if (const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager))
        terminals->ResumeTerminal(index);
}

void CEIManager::AddSentCount(const QString &imsi) const
{
    auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager);
    if (!terminals) { // the program stops: the modems' manager is among those being stopped
        std::lock_guard lock(m_tableLock);
        // Scanned under the table lock; the first stopping entry that implements ITerminalServices
        // is the one used.
        for (const auto &entry : m_stopping)
            if ((terminals = std::dynamic_pointer_cast<ITerminalServices>(entry)))
                break;
    }
    if (terminals)
        terminals->AddSentCount(imsi);
}

void CEIManager::GetTerminalSettings(CGSMTerminalInfo &out, int index) const
{
    if (const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager))
        terminals->GetTerminalSettings(out, index);
}

void CEIManager::GetTerminalTraffic(std::vector<QString> &out, int index) const
{
    if (const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager))
        terminals->GetTerminalTraffic(out, index);
}

void CEIManager::GetBalanceLoadInfo(CPerMonthQuotaTerminal &out, int index) const
{
    if (const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager))
        terminals->GetBalanceLoadInfo(out, index);
}

int CEIManager::UpdateBalanceLoad(const CPerMonthQuotaTerminal &setting) const
{
    const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager);
    // Without a modem manager nothing is stored, and 0 is returned all the same.
    return terminals ? terminals->UpdateBalanceLoad(setting) : 0;
}

int CEIManager::DeleteSIMMessages(int index, quint8 mode) const
{
    const auto terminals = Find<ITerminalServices>(ExtInterfaceName::GSMTerminalManager);
    return terminals ? terminals->DeleteTerminalMessages(index, mode) : -1;
}

int CEIManager::GetAgentState() const
{
    const auto agent = Find<IAgentLinkServices>(ExtInterfaceName::VexaAgent);
    return agent ? agent->GetAgentState() : 0;
}

void CEIManager::GetAgentLastHeartBeat(QString &out) const
{
    if (const auto agent = Find<IAgentLinkServices>(ExtInterfaceName::VexaAgent))
        out = agent->GetAgentLastHeartBeat();
}

void CEIManager::GetConnectedAgents(std::vector<AGENT_CONNECTION> &out) const
{
    // Found by a cast to the server class itself rather than to a services interface.
    if (const auto server = Find<CVexaServer>(ExtInterfaceName::VexaServer))
        server->GetConnectedAgents(out);
}
