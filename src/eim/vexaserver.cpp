#include "vexaserver.h"

#include "agents/agentmanager.h"
#include "core/configmanager.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "eimanager.h"
#include "interfaceroute.h"
#include "netspan/winsockdirectserver.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "serverjobset.h"

using vexa::platform::Clock;
using vexa::platform::Database;

namespace {

constexpr quint8 SlotConnected = 2;
constexpr quint8 SlotRegistered = 3;
constexpr unsigned ServerListening = 1;

void Log(int level, const QString &text)
{
    CResourceHandler::GetInstance()->GetDebugTool().Log(level, text);
}

// The text before the first separator and the text after it; false without a separator.
bool CutAt(const QString &text, const QString &separator, QString &before, QString &after)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return false;
    before = text.left(at);
    after = text.mid(at + separator.size());
    return true;
}

CAgentManager *Agents()
{
    return CResourceHandler::GetInstance()->GetAgentManager();
}

bool IsAgentName(const QString &name)
{
    const CAgentManager *agents = Agents();
    return agents && agents->IsAgentName(name) != 0;
}

long AgentID(const QString &name)
{
    const CAgentManager *agents = Agents();
    return agents ? agents->GetAgentID(name) : 0;
}

QString AgentName(long agentID)
{
    QString name;
    if (const CAgentManager *agents = Agents())
        agents->GetAgentName(int(agentID), name);
    return name;
}

bool SameName(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

CVexaServer::CVexaServer() : m_agentCode(QString::fromLatin1(CIPCMsgHandler::DefaultAgentCode)) {}

CVexaServer::~CVexaServer()
{
    CleanUp();
}

int CVexaServer::Init(const QString &eimFileName)
{
    m_eimFileName = eimFileName;
    m_delimiter = m_codec.m_terminator;
    m_separator = m_codec.m_separator;

    const auto config = CConfigManager(eimFileName).TakeSnapshot();
    int port = DefaultPort;
    config.ReadInt(QStringLiteral("VexaServer"), QStringLiteral("PortNum"), DefaultPort, port);
    m_port = unsigned(port);
    QString code;
    config.ReadString(QStringLiteral("VexaServer"), QStringLiteral("AgentCode"),
                      QString::fromLatin1(CIPCMsgHandler::DefaultAgentCode), code);
    m_agentCode = code;
    // The built-in code is in every copy of the agent library: with it, any program that speaks
    // the link and guesses a listed name gets in.
    if (m_agentCode == QLatin1String(CIPCMsgHandler::DefaultAgentCode))
        Log(CDebugTool::Attention,
            QStringLiteral("The agent code is the built-in default: set your own as AgentCode "
                           "under [VexaServer] in %1 and in each agent's Agent.ini")
                .arg(eimFileName));

    if (const int code = ReloadUndelivered())
        return code;

    {
        std::lock_guard lock(m_serverLock);
        m_socketServer = std::make_unique<CWinSockDirectServer>(m_port);
        // The slots expire silent agents by the program's clock, which heart beats stamp.
        m_socketServer->SetClock([] { return Clock::Now(); });
        if (m_socketServer->Init(unsigned(2 * AgentCapacity)) != 0)
            return SocketServerFailed;
        // The port actually bound: the kernel's choice when EIM.ini gives 0.
        Log(CDebugTool::Note,
            QStringLiteral("Vexa Server listening on port %1").arg(m_socketServer->GetBoundPort()));
    }
    m_mailboxThread.Start(
        QStringLiteral("ServerCheckMailBox"), std::chrono::milliseconds(MailBoxPeriodMs),
        [this] { CheckMailBox(); },
        [] { Log(CDebugTool::Note, QStringLiteral("ServerCheckMailBox Thread exited")); });
    return 0;
}

void CVexaServer::CleanUp()
{
    // The mailbox thread is joined before the socket server goes, so no pass can reach a slot
    // being freed, and before saving, so nothing it moves is missed.
    m_mailboxThread.Stop();
    {
        std::unique_lock lock(m_serverLock);
        if (m_socketServer) {
            // One last pass, so a routed SMS queued in the thread's last moments is kept too.
            lock.unlock();
            CheckMailBox();
            lock.lock();
            m_socketServer->CleanUp();
            m_socketServer.reset();
        } else {
            return; // never started, or cleaned up already: nothing to save twice
        }
    }
    SaveUndelivered();
}

unsigned CVexaServer::GetListeningPort()
{
    std::lock_guard lock(m_serverLock);
    return m_socketServer ? m_socketServer->GetBoundPort() : 0;
}

// The routed SMS still held for agents (queued before a shutdown or a crash) come back into
// memory; their rows stay until each is delivered or dropped.
int CVexaServer::ReloadUndelivered()
{
    QString error;
    if (!Database::Connection(Database::MainSource, &error).isOpen()) {
        vexa::platform::Notifier::Post(error);
        return DatabaseNotOpened;
    }
    const CServerJobSet table(Database::MainSource);
    std::vector<INCOMING_SMS> rows;
    if (!table.EnsureTable(error) || !table.ReadAll(rows)) {
        Log(CDebugTool::Critical, QStringLiteral("[ServerJob] cannot be read: %1").arg(error));
        return ReloadFailed;
    }
    m_undelivered.RemoveAll();
    for (const INCOMING_SMS &sms : rows)
        m_undelivered.Add(sms);
    return 0;
}

// Rows are written as the SMS are queued; only those whose write failed then are tried again.
void CVexaServer::SaveUndelivered()
{
    const std::vector<INCOMING_SMS> left = m_undelivered.TakeAll();
    const CServerJobSet table(Database::MainSource);
    int lost = 0;
    for (INCOMING_SMS sms : left) {
        if (sms.ServerJobID == 0 && !table.Insert(sms))
            ++lost;
    }
    if (lost > 0)
        Log(CDebugTool::Attention,
            QStringLiteral("Undelivered agent SMS could not be saved: %1 lost").arg(lost));
}

void CVexaServer::PutCommand(const QString &command)
{
    m_commands.Add(Command{command, QString()});
}

void CVexaServer::PutIncomingSMS(const INCOMING_SMS &sms)
{
    // Written through before it waits in memory, so a crash loses no routed SMS. A failed write
    // keeps it in memory all the same, and shutdown tries again.
    INCOMING_SMS held = sms;
    if (held.ServerJobID == 0) {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        if (!CServerJobSet(Database::MainSource).Insert(held))
            Log(CDebugTool::Attention,
                QStringLiteral("Routed SMS from %1 for agent %2 not written to [ServerJob]; it "
                               "is held in memory")
                    .arg(held.Sender)
                    .arg(held.AgentID));
    }
    m_undelivered.Add(held);
}

// The agent code must match exactly (it is a shared secret, compared without logging it and in
// a time that does not depend on how much of it was guessed right) and the name must be listed.
// An empty name is never accepted.
QString CVexaServer::Authenticate(const QString &fields) const
{
    QString code;
    QString name;
    if (!CutAt(fields, m_separator, code, name))
        return {};
    const bool codeMatches = SameSecret(code, m_agentCode);
    if (!codeMatches || name.isEmpty())
        return {};
    return IsAgentName(name) ? name : QString();
}

bool CVexaServer::SameSecret(const QString &given, const QString &secret)
{
    const QByteArray a = given.toUtf8();
    const QByteArray b = secret.toUtf8();
    // Every byte of the given text is looked at, whatever matched before: the time depends only
    // on its length. An empty secret matches only an empty text.
    unsigned differ = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= unsigned(quint8(a[i]) ^ (b.isEmpty() ? quint8(0) : quint8(b[i % b.size()])));
    return differ == 0;
}

bool CVexaServer::IsNameConnected(const QString &name) const
{
    for (const auto &slot : m_socketServer->m_slots) {
        if (slot && SameName(slot->GetClientName(), name))
            return true;
    }
    return false;
}

void CVexaServer::Poll()
{
    std::lock_guard serverLock(m_serverLock);
    if (!m_socketServer || m_socketServer->GetState() != ServerListening)
        return;
    std::lock_guard slotsLock(m_socketServer->m_slotsLock);
    for (size_t index = 0; index < m_socketServer->m_slots.size(); ++index) {
        CWinSockDirectClient *slot = m_socketServer->m_slots[index].get();
        if (!slot)
            continue;
        const quint8 state = slot->GetState();
        if (state != SlotConnected && state != SlotRegistered)
            continue;
        QString frame;
        slot->GetBufferTillDelimeter(frame, m_delimiter);
        if (frame.isEmpty())
            continue;
        const Connection connection{int(index), slot->GetConnectedTime(), slot->GetSideAddress()};
        QString fields;
        const int type = m_pollCodec.ParseMsg(frame, fields);
        if (state == SlotRegistered) {
            // A second login on a connection that has one is refused like any bad login.
            if (type == CIPCMsgHandler::AuthenMsg) {
                RefuseLogin(*slot, connection);
                continue;
            }
            // A slot closing meanwhile loses its name; its frame must not pass for one of ours.
            const QString agent = slot->GetClientName();
            if (!agent.isEmpty())
                m_commands.Add(Command{frame, agent, connection});
            continue;
        }
        if (type != CIPCMsgHandler::AuthenMsg) {
            WarnOnce(connection, QString(), frame);
            continue;
        }
        const QString name = Authenticate(fields);
        // A refused login (wrong code, a name not in the agent list, or one already connected)
        // is told so and the connection ends at once: an unanswered one would sit in a slot.
        if (name.isEmpty() || IsNameConnected(name)) {
            RefuseLogin(*slot, connection);
            continue;
        }
        slot->SetState(SlotRegistered);
        slot->SetClientName(name);
        // Its silence counts from here until its first heart beat.
        slot->SetRegisteredTime(Clock::Now());
        const QString ok = QStringLiteral("OK");
        SendFrame(*slot, m_pollCodec.ComposeMsg(CIPCMsgHandler::AuthenResult, &ok));
    }
}

// Answers "ERR", logs the refusal once with the peer's address (never the code it tried) and
// closes the connection.
void CVexaServer::RefuseLogin(CWinSockDirectClient &slot, const Connection &connection)
{
    const QString error = QStringLiteral("ERR");
    SendFrame(slot, m_pollCodec.ComposeMsg(CIPCMsgHandler::AuthenResult, &error));
    Log(CDebugTool::Attention,
        QStringLiteral("Agent login from %1 refused").arg(connection.address));
    slot.CleanUp();
}

void CVexaServer::WarnOnce(const Connection &connection, const QString &agentName,
                           const QString &frame)
{
    {
        std::lock_guard lock(m_warnedLock);
        auto [warned, added] = m_warned.emplace(connection.slot, connection.since);
        if (!added && warned->second == connection.since)
            return;
        warned->second = connection.since;
    }
    // The key only: the fields may hold anything, an agent code included.
    const QString key = frame.section(m_separator, 0, 0).left(40);
    Log(CDebugTool::Attention,
        QStringLiteral("Agent connection from %1%2 sent a frame it may not send (\"%3\"); it is "
                       "dropped, as are any more such frames on this connection")
            .arg(connection.address,
                 agentName.isEmpty() ? QStringLiteral(" (not logged in)")
                                     : QStringLiteral(" (agent %1)").arg(agentName),
                 key));
}

bool CVexaServer::SendFrame(CWinSockDirectClient &slot, const QString &frame)
{
    if (frame.isEmpty())
        return false;
    const QByteArray wire = CIPCMsgHandler::ToWire(frame);
    return slot.SendToSocket(wire.constData(), int(wire.size())) == 0;
}

bool CVexaServer::SendToAgent(const QString &agentName, const QString &frame,
                              void (*beforeSend)(CWinSockDirectClient &))
{
    if (frame.isEmpty())
        return false;
    std::lock_guard serverLock(m_serverLock);
    if (!m_socketServer || m_socketServer->GetState() != ServerListening)
        return false;
    std::lock_guard slotsLock(m_socketServer->m_slotsLock);
    for (const auto &slot : m_socketServer->m_slots) {
        if (slot && slot->GetState() == SlotRegistered
            && SameName(slot->GetClientName(), agentName)) {
            if (beforeSend)
                beforeSend(*slot);
            return SendFrame(*slot, frame);
        }
    }
    return false;
}

void CVexaServer::CheckMailBox()
{
    for (const Command &command : m_commands.TakeAll()) {
        QString fields;
        const bool fromAgent = !command.fromAgent.isEmpty();
        // What a connected agent may send: its own send requests and heart beats.
        bool allowed = true;
        switch (m_codec.ParseMsg(command.frame, fields)) {
        case CIPCMsgHandler::SendTextMsg:
            Log(CDebugTool::Routine,
                QStringLiteral("Received send sms command from client: %1").arg(fields));
            allowed = HandleSendRequest(fields, command.fromAgent);
            break;
        case CIPCMsgHandler::IncomingMsg:
            // Only this program routes SMS: an agent cannot make one for another agent.
            if (fromAgent) {
                allowed = false;
                break;
            }
            Log(CDebugTool::Routine, QStringLiteral("Received incoming msg: %1").arg(fields));
            HandleRoutedSMS(fields);
            break;
        case CIPCMsgHandler::SMSSendReport: {
            // Only this program reports send results: an agent cannot forge one for another.
            if (fromAgent) {
                allowed = false;
                break;
            }
            Log(CDebugTool::Routine,
                QStringLiteral("Received send report command from client: %1").arg(fields));
            QString agentName;
            QString rest;
            CutAt(fields, m_separator, agentName, rest);
            SendToAgent(agentName, QStringLiteral("SMSSendReport") + m_separator + fields
                                       + m_codec.m_terminator);
            break;
        }
        case CIPCMsgHandler::HeartBeatMsg:
            Log(CDebugTool::Routine, QStringLiteral("Received heartbeat msg: %1").arg(fields));
            allowed = HandleHeartBeat(fields, command.fromAgent);
            break;
        default:
            allowed = !fromAgent;
            break;
        }
        if (!allowed)
            WarnOnce(command.connection, command.fromAgent, command.frame);
    }

    // Deliver the routed SMS whose agent is connected; drop the expired and the ownerless. Their
    // rows go once they have left memory.
    std::vector<INCOMING_SMS> work = m_undelivered.TakeAll();
    std::vector<INCOMING_SMS> left;
    std::vector<qint64> done;
    const QDateTime now = Clock::Now();
    for (const INCOMING_SMS &sms : work) {
        const QString name = sms.ExpiredTime < now ? QString() : AgentName(sms.AgentID);
        const INCOMING_MSG message{sms.AgentID, sms.Message, sms.Sender};
        if (!name.isEmpty()
            && !SendToAgent(name, m_codec.ComposeMsg(CIPCMsgHandler::IncomingMsg, &message)))
            left.push_back(sms);
        else if (sms.ServerJobID != 0)
            done.push_back(sms.ServerJobID);
    }
    // Those added meanwhile stay in front.
    m_undelivered.WithLock([&left](std::vector<INCOMING_SMS> &items) {
        items.insert(items.end(), left.begin(), left.end());
    });
    if (done.empty())
        return;
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    const CServerJobSet table(Database::MainSource);
    for (qint64 id : done) {
        // A row left behind is delivered again after a restart: twice rather than never.
        if (!table.Delete(id))
            Log(CDebugTool::Attention,
                QStringLiteral("[ServerJob] row %1 not deleted; its SMS may reach its agent again "
                               "after a restart")
                    .arg(id));
    }
}

bool CVexaServer::HandleSendRequest(const QString &fields, const QString &fromAgent)
{
    const QStringList parts = fields.split(m_separator);
    if (parts.size() < 6)
        return true; // too short to act on, as from any sender
    const QString &agentName = parts[1];
    // A connected agent asks for itself only: a request naming another agent would have its
    // result reported to that agent.
    if (!fromAgent.isEmpty() && !SameName(agentName, fromAgent))
        return false;
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // The field is read as one byte, as the job carries it, so the route and the job agree.
    const quint8 dcs = quint8(parts[4].toInt());
    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), dcs);
    header.SubmitTime = Clock::Now();
    header.JobType = SMSJobType;
    header.IgnoreDNC = 1;
    header.Origin = ServerRelayOrigin;
    SMS_JOB job;
    job.JobID = int(AgentID(agentName));
    job.Requester = parts[0];
    job.Message = parts[2];
    job.DCS = dcs;
    job.Priority = parts[5].toInt();
    job.Numbers = QStringList{parts[3]};
    if (CEIManager *manager = handler->GetEIManager())
        manager->SubmitJob(header, job);
    return true;
}

void CVexaServer::HandleRoutedSMS(const QString &fields)
{
    QString id;
    QString rest;
    if (!CutAt(fields, m_separator, id, rest))
        return;
    const long agentID = id.toLong();
    if (agentID < 0)
        return;
    INCOMING_SMS sms;
    if (!CutAt(rest, m_separator, sms.Message, sms.Sender))
        return;
    while (sms.Sender.endsWith(m_codec.m_terminator))
        sms.Sender.chop(m_codec.m_terminator.size());
    CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    const int validityDays = manager ? manager->GetValidityPeriod() : 1;
    sms.RcvTime = Clock::Now();
    sms.ExpiredTime = sms.RcvTime.addDays(validityDays);
    if (agentID != 0) {
        sms.AgentID = qint32(agentID);
        PutIncomingSMS(sms);
        return;
    }
    std::vector<CAgent> agents;
    if (const CAgentManager *list = Agents())
        list->GetAgents(agents);
    for (const CAgent &agent : agents) {
        sms.AgentID = agent.AgentID;
        PutIncomingSMS(sms);
    }
}

bool CVexaServer::HandleHeartBeat(const QString &fields, const QString &fromAgent)
{
    HEART_BEAT_RESPONSE response;
    CutAt(fields, m_separator, response.agentTime, response.agentName);
    // An agent's heart beat keeps its own connection alive, not another's.
    if (!fromAgent.isEmpty() && !SameName(response.agentName, fromAgent))
        return false;
    response.serverTime = CIPCMsgHandler::FormatWireTime(Clock::Now());
    SendToAgent(response.agentName,
                m_codec.ComposeMsg(CIPCMsgHandler::HeartBeatResponse, &response),
                [](CWinSockDirectClient &slot) { slot.SetLastActivity(Clock::Now()); });
    return true;
}

int CVexaServer::SubmitJob(const JOB_HEADER &header, const JOB_BODY &body)
{
    std::lock_guard lock(m_submitCodecLock);
    const auto *route = std::get_if<AGENT_ROUTE_JOB>(&body);
    if (header.JobType == AgentRouteJobType && route) {
        const INCOMING_MSG message{qint32(route->AgentID), route->Message, route->PhoneNum};
        PutCommand(m_submitCodec.ComposeMsg(CIPCMsgHandler::IncomingMsg, &message));
        return 0;
    }
    const auto *report = std::get_if<SEND_REPORT_JOB>(&body);
    if (header.JobType == SendReportJobType && report) {
        const QString name = AgentName(report->JobID);
        if (!name.isEmpty()) {
            const SMS_SEND_REPORT message{name, report->Requester, report->Success};
            PutCommand(m_submitCodec.ComposeMsg(CIPCMsgHandler::SMSSendReport, &message));
        }
        return 0;
    }
    // Messages leave through the modems or the gateway, never through the server side itself.
    return JobRefused;
}

void CVexaServer::GetConnectedAgents(std::vector<AGENT_CONNECTION> &list)
{
    std::lock_guard serverLock(m_serverLock);
    if (!m_socketServer || m_socketServer->GetState() != ServerListening)
        return;
    std::lock_guard slotsLock(m_socketServer->m_slotsLock);
    for (const auto &slot : m_socketServer->m_slots) {
        if (!slot || slot->GetState() == 0)
            continue;
        AGENT_CONNECTION line;
        line.AgentName = slot->GetClientName();
        line.IPAddress = slot->GetSideAddress();
        line.Status = slot->GetState();
        if (const QDateTime last = slot->GetLastActivity(); last.isValid())
            line.LastHeartBeat = last;
        list.push_back(line);
    }
}
