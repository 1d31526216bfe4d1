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
#include "platform/schema.h"

using vexa::platform::Clock;
using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::TableSpec;

namespace {

// Held by every transaction on [ServerJob].
const QString ServerJobLock = QStringLiteral("ServerJob");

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

    const CConfigManager config(eimFileName);
    int port = DefaultPort;
    config.ReadInt(QStringLiteral("VexaServer"), QStringLiteral("PortNum"), DefaultPort, port);
    m_port = unsigned(port);
    QString code;
    config.ReadString(QStringLiteral("VexaServer"), QStringLiteral("AgentCode"),
                      QString::fromLatin1(CIPCMsgHandler::DefaultAgentCode), code);
    m_agentCode = code;

    if (ReloadUndelivered() != 0)
        return ReloadFailed;

    {
        std::lock_guard lock(m_serverLock);
        m_socketServer = std::make_unique<CWinSockDirectServer>(m_port);
        // The slots expire silent agents by the program's clock, which heart beats stamp.
        m_socketServer->SetClock([] { return Clock::Now(); });
        if (m_socketServer->Init(unsigned(2 * AgentCapacity)) != 0)
            return SocketServerFailed;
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

// The routed SMS left at the last shutdown come back into memory and leave the table. The rows
// are deleted in the same transaction that read them, so a failed start loses nothing.
int CVexaServer::ReloadUndelivered()
{
    const QString source = QString::fromLatin1(Database::MainSource);
    const TableSpec table{QStringLiteral("ServerJob"),
                          {{QStringLiteral("AgentID"), ColumnKind::Integer},
                           {QStringLiteral("RcvTime"), ColumnKind::DateTime},
                           {QStringLiteral("ExpiredTime"), ColumnKind::DateTime},
                           {QStringLiteral("Message"), ColumnKind::LongText},
                           {QStringLiteral("Sender"), ColumnKind::Text}},
                          {}};
    const auto schema = Database::EnsureSchema(source, {Schema::CreateTable(source, table)});
    if (!schema) {
        vexa::platform::Notifier::Post(schema.error);
        return ReloadFailed;
    }
    // Under the table's lock: a row another program saves meanwhile is neither deleted unread nor
    // read twice.
    vexa::platform::Transaction transaction(source, ServerJobLock);
    if (!transaction.IsActive()) {
        vexa::platform::Notifier::Post(transaction.Error());
        return ReloadFailed;
    }
    std::vector<INCOMING_SMS> rows;
    const auto read = Database::Select(
        Database::MainSource,
        QStringLiteral("SELECT \"AgentID\", \"RcvTime\", \"ExpiredTime\", \"Message\", "
                       "\"Sender\" FROM \"ServerJob\" ORDER BY ")
            + Schema::InsertionOrder(source),
        {}, [&rows](const QSqlQuery &row) {
            INCOMING_SMS sms;
            sms.AgentID = row.value(0).toInt();
            sms.RcvTime = Database::DateFromDb(row.value(1));
            sms.ExpiredTime = Database::DateFromDb(row.value(2));
            sms.Message = row.value(3).toString();
            sms.Sender = row.value(4).toString();
            rows.push_back(std::move(sms));
            return true;
        });
    if (!read || !Database::Exec(Database::MainSource, QStringLiteral("DELETE FROM \"ServerJob\""))
        || !transaction.Commit())
        return ReloadFailed;
    m_undelivered.RemoveAll();
    for (const INCOMING_SMS &sms : rows)
        PutIncomingSMS(sms);
    return 0;
}

void CVexaServer::SaveUndelivered()
{
    const std::vector<INCOMING_SMS> left = m_undelivered.TakeAll();
    if (left.empty())
        return;
    vexa::platform::Transaction transaction(QString::fromLatin1(Database::MainSource),
                                            ServerJobLock);
    bool saved = transaction.IsActive();
    for (const INCOMING_SMS &sms : left) {
        if (!saved)
            break;
        saved = bool(Database::Exec(
            Database::MainSource,
            QStringLiteral("INSERT INTO \"ServerJob\" (\"AgentID\", \"RcvTime\", "
                           "\"ExpiredTime\", \"Message\", \"Sender\") VALUES (?, ?, ?, ?, ?)"),
            {sms.AgentID, Database::ToDb(sms.RcvTime), Database::ToDb(sms.ExpiredTime), sms.Message,
             sms.Sender}));
    }
    if (!saved || !transaction.Commit())
        Log(CDebugTool::Attention,
            QStringLiteral("Undelivered agent SMS could not be saved: %1 lost").arg(left.size()));
}

void CVexaServer::PutCommand(const QString &command)
{
    m_commands.Add(Command{command, QString()});
}

void CVexaServer::PutIncomingSMS(const INCOMING_SMS &sms)
{
    m_undelivered.Add(sms);
}

// The agent code must match exactly (it is a shared secret, compared without logging it) and the
// name must be listed. An empty name is never accepted.
QString CVexaServer::Authenticate(const QString &fields) const
{
    QString code;
    QString name;
    if (!CutAt(fields, m_separator, code, name) || name.isEmpty() || code != m_agentCode)
        return {};
    return IsAgentName(name) ? name : QString();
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
    for (const auto &slot : m_socketServer->m_slots) {
        if (!slot)
            continue;
        const quint8 state = slot->GetState();
        if (state != SlotConnected && state != SlotRegistered)
            continue;
        QString frame;
        slot->GetBufferTillDelimeter(frame, m_delimiter);
        if (frame.isEmpty())
            continue;
        if (state == SlotRegistered) {
            // A slot closing meanwhile loses its name; its frame must not pass for one of ours.
            const QString agent = slot->GetClientName();
            if (!agent.isEmpty())
                m_commands.Add(Command{frame, agent});
            continue;
        }
        QString fields;
        if (m_pollCodec.ParseMsg(frame, fields) != CIPCMsgHandler::AuthenMsg)
            continue;
        const QString name = Authenticate(fields);
        if (name.isEmpty() || IsNameConnected(name))
            continue;
        slot->SetState(SlotRegistered);
        slot->SetClientName(name);
        const QString ok = QStringLiteral("OK");
        SendFrame(*slot, m_pollCodec.ComposeMsg(CIPCMsgHandler::AuthenResult, &ok));
    }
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
        switch (m_codec.ParseMsg(command.frame, fields)) {
        case CIPCMsgHandler::SendTextMsg:
            Log(CDebugTool::Routine,
                QStringLiteral("Received send sms command from client: %1").arg(fields));
            HandleSendRequest(fields, command.fromAgent);
            break;
        case CIPCMsgHandler::IncomingMsg:
            // Only this program routes SMS: an agent cannot make one for another agent.
            if (fromAgent)
                break;
            Log(CDebugTool::Routine, QStringLiteral("Received incoming msg: %1").arg(fields));
            HandleRoutedSMS(fields);
            break;
        case CIPCMsgHandler::SMSSendReport: {
            // Only this program reports send results: an agent cannot forge one for another.
            if (fromAgent)
                break;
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
            HandleHeartBeat(fields, command.fromAgent);
            break;
        default:
            break;
        }
    }

    // Deliver the routed SMS whose agent is connected; drop the expired and the ownerless.
    std::vector<INCOMING_SMS> work = m_undelivered.TakeAll();
    std::vector<INCOMING_SMS> left;
    const QDateTime now = Clock::Now();
    for (const INCOMING_SMS &sms : work) {
        if (sms.ExpiredTime < now)
            continue;
        const QString name = AgentName(sms.AgentID);
        if (name.isEmpty())
            continue;
        const INCOMING_MSG message{sms.AgentID, sms.Message, sms.Sender};
        if (!SendToAgent(name, m_codec.ComposeMsg(CIPCMsgHandler::IncomingMsg, &message)))
            left.push_back(sms);
    }
    // Those added meanwhile stay in front.
    m_undelivered.WithLock([&left](std::vector<INCOMING_SMS> &items) {
        items.insert(items.end(), left.begin(), left.end());
    });
}

void CVexaServer::HandleSendRequest(const QString &fields, const QString &fromAgent)
{
    const QStringList parts = fields.split(m_separator);
    if (parts.size() < 6)
        return;
    const QString &agentName = parts[1];
    // A connected agent asks for itself only: a request naming another agent would have its
    // result reported to that agent.
    if (!fromAgent.isEmpty() && !SameName(agentName, fromAgent))
        return;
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

void CVexaServer::HandleHeartBeat(const QString &fields, const QString &fromAgent)
{
    HEART_BEAT_RESPONSE response;
    CutAt(fields, m_separator, response.agentTime, response.agentName);
    // An agent's heart beat keeps its own connection alive, not another's.
    if (!fromAgent.isEmpty() && !SameName(response.agentName, fromAgent))
        return;
    response.serverTime = CIPCMsgHandler::FormatWireTime(Clock::Now());
    SendToAgent(response.agentName,
                m_codec.ComposeMsg(CIPCMsgHandler::HeartBeatResponse, &response),
                [](CWinSockDirectClient &slot) { slot.SetLastActivity(Clock::Now()); });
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
