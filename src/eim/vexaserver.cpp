#include "vexaserver.h"

#include "agentapi/vexaagent.h"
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
#include "platform/sendpermit.h"
#include "platform/serialisedwrite.h"
#include "serverjobset.h"
#include "serverrequestset.h"

#include <algorithm>

using vexa::platform::Clock;
using vexa::platform::Database;
using vexa::platform::SqlResult;
using vexa::platform::Transaction;

namespace {

constexpr quint8 SlotConnected = 2;
constexpr quint8 SlotRegistered = 3;
constexpr unsigned ServerListening = 1;
// Message ID, agent name, text, number, message type, priority.
constexpr qsizetype SendRequestFields = 6;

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

// An ID the agent library makes for its callers: the agent name and a signed decimal of at most
// CVexaAgent::MessageIdDigits characters (a tick count in older libraries). Such IDs can repeat
// (a count wraps or starts again in each process, a clock is set back), and the library never
// offers a request again, so a request with one is always new: taken once by its ID, an intended
// repeat of the same text to the same number would be dropped. Any other ID is the agent's own
// (this program's agent side offers a request again with the one it kept).
bool IsLibraryMessageId(const QString &id, const QString &agentName)
{
    if (!id.startsWith(agentName, Qt::CaseInsensitive))
        return false;
    QStringView digits = QStringView(id).mid(agentName.size());
    if (digits.isEmpty() || digits.size() > CVexaAgent::MessageIdDigits)
        return false;
    if (digits.front() == QLatin1Char('-'))
        digits = digits.mid(1);
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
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

const QString Main = QString::fromLatin1(Database::MainSource);

// Every writer of the held rows takes this lock until its transaction ends, so rows are committed
// in the order of their numbers and a reader that goes on from the last number misses none.
const QString HeldRowsLock = QStringLiteral("ServerJob");

const SqlResult Done{true, {}, 0, false};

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
        // What an agent sent just before its connection ended is taken before the slot goes.
        m_socketServer->SetClosedSlotReader([this](CWinSockDirectClient &slot) {
            const QString agent = slot.GetClientName();
            if (agent.isEmpty())
                return;
            const Connection connection{-1, QDateTime(), slot.GetSideAddress()};
            for (;;) {
                QString frame;
                slot.GetBufferTillDelimeter(frame, m_delimiter);
                if (frame.isEmpty())
                    break;
                m_closedFrames.Add(Command{frame, agent, connection});
            }
        });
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
    // being freed. What it holds is in the tables already.
    m_mailboxThread.Stop();
    std::unique_lock lock(m_serverLock);
    if (!m_socketServer)
        return;
    // One last pass: what is due is delivered or dropped before the agents go.
    lock.unlock();
    CheckMailBox();
    lock.lock();
    m_socketServer->CleanUp();
    m_socketServer.reset();
}

unsigned CVexaServer::GetListeningPort()
{
    std::lock_guard lock(m_serverLock);
    return m_socketServer ? m_socketServer->GetBoundPort() : 0;
}

// The routed SMS and send results still held for agents (from before a shutdown or a crash) come
// back into memory; their rows stay until each is delivered or dropped.
int CVexaServer::ReloadUndelivered()
{
    QString error;
    if (!Database::Connection(Database::MainSource, &error).isOpen()) {
        vexa::platform::Notifier::Post(error);
        return DatabaseNotOpened;
    }
    if (!CServerJobSet(Main).EnsureTable(error) || !CServerReportSet(Main).EnsureTable(error)
        || !CServerRequestSet(Main).EnsureTable(error)) {
        Log(CDebugTool::Critical,
            QStringLiteral("[ServerJob], [ServerReport] or [ServerRequest] cannot be made: %1")
                .arg(error));
        return ReloadFailed;
    }
    m_undelivered.clear();
    m_reports.clear();
    m_lastServerJobID = 0;
    m_lastServerReportID = 0;
    return ReadNewRows() ? 0 : ReloadFailed;
}

bool CVexaServer::ReadNewRows()
{
    std::vector<INCOMING_SMS> sms;
    std::vector<HELD_SEND_REPORT> reports;
    const SqlResult readSms = CServerJobSet(Main).ReadAll(sms, m_lastServerJobID);
    const SqlResult readReports
        = readSms ? CServerReportSet(Main).ReadAll(reports, m_lastServerReportID) : readSms;
    if (!readReports) {
        Log(CDebugTool::Critical,
            QStringLiteral("[ServerJob] or [ServerReport] cannot be read: %1")
                .arg(readReports.error));
        return false;
    }
    const auto left = [](const std::vector<qint64> &undeleted, qint64 id) {
        return std::find(undeleted.begin(), undeleted.end(), id) != undeleted.end();
    };
    for (INCOMING_SMS &row : sms)
        if (!left(m_undeletedSms, row.ServerJobID))
            m_undelivered.push_back(std::move(row));
    for (HELD_SEND_REPORT &row : reports)
        if (!left(m_undeletedReports, row.ServerReportID))
            m_reports.push_back(std::move(row));
    NoteLastRows();
    return true;
}

void CVexaServer::NoteLastRows()
{
    m_lastServerJobID = 0;
    for (const INCOMING_SMS &sms : m_undelivered)
        m_lastServerJobID = std::max(m_lastServerJobID, sms.ServerJobID);
    m_lastServerReportID = 0;
    for (const HELD_SEND_REPORT &report : m_reports)
        m_lastServerReportID = std::max(m_lastServerReportID, report.ServerReportID);
}

std::shared_ptr<CVexaServer> CVexaServer::Running()
{
    const CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    return manager ? std::dynamic_pointer_cast<CVexaServer>(
               manager->GetExtInterface(QString(ExtInterfaceName::VexaServer)))
                   : nullptr;
}

void CVexaServer::NoteNewRows()
{
    m_newRows = true;
    m_mailboxThread.Wake();
}

void CVexaServer::TakeUpOnceCommitted()
{
    Transaction::AfterCommit(Main, [] {
        if (const auto server = Running())
            server->NoteNewRows();
    });
}

SqlResult CVexaServer::HoldRoutedSMS(qint32 agentID, const QString &message, const QString &sender)
{
    if (agentID < 0)
        return Done; // stays local
    const CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    INCOMING_SMS sms;
    sms.RcvTime = Clock::Now();
    sms.ExpiredTime = sms.RcvTime.addDays(manager ? manager->GetValidityPeriod() : 1);
    sms.Message = message;
    sms.Sender = sender;
    std::vector<qint32> agents;
    if (agentID != 0) {
        agents.push_back(agentID);
    } else {
        std::vector<CAgent> listed;
        if (const CAgentManager *list = Agents())
            list->GetAgents(listed);
        for (const CAgent &agent : listed)
            agents.push_back(agent.AgentID);
    }
    if (agents.empty())
        return Done;
    const SqlResult held
        = vexa::platform::SerialisedWrite::Run(Main, HeldRowsLock, [&]() -> SqlResult {
              const CServerJobSet table(Main);
              for (const qint32 id : agents) {
                  INCOMING_SMS row = sms;
                  row.AgentID = id;
                  if (SqlResult inserted = table.Insert(row); !inserted)
                      return inserted;
              }
              return Done;
          });
    if (!held) {
        Log(CDebugTool::Attention, QStringLiteral("Routed SMS from %1 not held for its agent: %2")
                                       .arg(sender, held.error));
        return held;
    }
    Log(CDebugTool::Routine, QStringLiteral("Received incoming msg: %1 from %2 for agent %3")
                                 .arg(message, sender)
                                 .arg(agentID));
    TakeUpOnceCommitted();
    return held;
}

SqlResult CVexaServer::HoldSendReport(qint32 agentID, const QString &messageID, bool success,
                                      bool unconfirmed)
{
    // A request of an agent the list does not know gets no report, as it has no ID.
    if (agentID <= 0 || messageID.isEmpty())
        return Done;
    const CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    HELD_SEND_REPORT report;
    report.AgentID = agentID;
    report.MsgID = messageID;
    report.Success = success;
    report.Unconfirmed = !success && unconfirmed;
    report.ReportTime = Clock::Now();
    report.ExpiredTime = report.ReportTime.addDays(manager ? manager->GetValidityPeriod() : 1);
    // The request's result is written with the report that carries it: a request still without
    // one has its report still to come, which answers the agent whenever it offers it again.
    const SqlResult held = vexa::platform::SerialisedWrite::Run(Main, HeldRowsLock, [&] {
        const SqlResult inserted = CServerReportSet(Main).Insert(report);
        return inserted ? CServerRequestSet(Main).SetResult(agentID, messageID, success,
                                                            report.Unconfirmed)
                        : inserted;
    });
    if (!held) {
        Log(CDebugTool::Attention, QStringLiteral("Send report %1 for agent %2 not held: %3")
                                       .arg(messageID)
                                       .arg(agentID)
                                       .arg(held.error));
        return held;
    }
    TakeUpOnceCommitted();
    return held;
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

// Only live registrations count: a connection that ended keeps its name for the frames it left.
bool CVexaServer::IsNameConnected(const QString &name) const
{
    for (const auto &slot : m_socketServer->m_slots) {
        if (slot && slot->GetState() == SlotRegistered && SameName(slot->GetClientName(), name))
            return true;
    }
    return false;
}

void CVexaServer::Poll()
{
    // While this program may not send, agents' requests wait unread where they are: one taken
    // now would go into a queue that another program may be sending.
    if (!vexa::platform::SendPermit::Granted())
        return;
    std::vector<Command> frames = m_closedFrames.TakeAll();
    {
        std::lock_guard serverLock(m_serverLock);
        if (!m_socketServer || m_socketServer->GetState() != ServerListening)
            return;
        std::lock_guard slotsLock(m_socketServer->m_slotsLock);
        for (size_t index = 0; index < m_socketServer->m_slots.size(); ++index)
            TakeFrames(index, frames);
    }
    StoreRequests(std::move(frames));
}

void CVexaServer::TakeFrames(size_t index, std::vector<Command> &frames)
{
    CWinSockDirectClient *slot = m_socketServer->m_slots[index].get();
    if (!slot)
        return;
    const quint8 state = slot->GetState();
    // A connection the agent ended still holds what it sent before; its name says whose it is.
    const bool ended = state == CWinSock::StateClosed && !slot->GetClientName().isEmpty();
    if (state != SlotConnected && state != SlotRegistered && !ended)
        return;
    const Connection connection{int(index), slot->GetConnectedTime(), slot->GetSideAddress()};
    for (;;) {
        QString frame;
        slot->GetBufferTillDelimeter(frame, m_delimiter);
        if (frame.isEmpty())
            return;
        QString fields;
        const int type = m_pollCodec.ParseMsg(frame, fields);
        if (slot->GetState() == SlotConnected) {
            if (type != CIPCMsgHandler::AuthenMsg) {
                WarnOnce(connection, QString(), frame);
                continue;
            }
            const QString name = Authenticate(fields);
            // A refused login (wrong code, a name not in the agent list, or one already
            // connected) is told so and the connection ends at once: an unanswered one would
            // sit in a slot.
            if (name.isEmpty() || IsNameConnected(name)) {
                RefuseLogin(*slot, connection);
                return;
            }
            slot->SetState(SlotRegistered);
            slot->SetClientName(name);
            // Its silence counts from here until its first heart beat.
            slot->SetRegisteredTime(Clock::Now());
            const QString ok = QStringLiteral("OK");
            SendFrame(*slot, m_pollCodec.ComposeMsg(CIPCMsgHandler::AuthenResult, &ok));
            continue;
        }
        // A slot the server closed meanwhile loses its name; its frame must not pass for one of
        // ours.
        const QString agent = slot->GetClientName();
        if (agent.isEmpty())
            return;
        if (type == CIPCMsgHandler::AuthenMsg) {
            // A second login on a connection that has one is refused like any bad login.
            if (slot->GetState() == SlotRegistered) {
                RefuseLogin(*slot, connection);
                return;
            }
            continue;
        }
        frames.push_back(Command{frame, agent, connection});
    }
}

void CVexaServer::StoreRequests(std::vector<Command> frames)
{
    std::vector<Command> requests = std::exchange(m_unstored, {});
    bool queued = false;
    for (Command &command : frames) {
        QString fields;
        if (m_pollCodec.ParseMsg(command.frame, fields) == CIPCMsgHandler::SendTextMsg) {
            const QStringList parts = fields.split(m_separator);
            if (parts.size() < SendRequestFields)
                continue; // too short to act on
            // An agent asks for itself only: a request naming another agent would have its
            // result reported to that agent. It goes with the other frames an agent may not
            // send, in their order.
            if (SameName(parts[1], command.fromAgent)) {
                requests.push_back(std::move(command));
                continue;
            }
        }
        m_commands.Add(std::move(command));
        queued = true;
    }
    if (queued)
        m_mailboxThread.Wake();
    if (requests.empty())
        return;
    // One transaction for the pass: every request read is in the send queue of the interface
    // that sends it before anything else is done with it.
    SqlResult stored;
    {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        Transaction transaction(Main);
        if (transaction.IsActive()) {
            stored = Done;
            for (auto request = requests.begin(); stored && request != requests.end(); ++request) {
                QString fields;
                m_pollCodec.ParseMsg(request->frame, fields);
                Log(CDebugTool::Routine,
                    QStringLiteral("Received send sms command from client: %1").arg(fields));
                stored = HandleSendRequest(fields.split(m_separator));
            }
            if (stored)
                stored = transaction.Commit();
            else
                transaction.Rollback();
        } else {
            stored.error = transaction.Error();
        }
    }
    if (!stored) {
        Log(CDebugTool::Attention,
            QStringLiteral("%1 send request(s) from agents not stored yet, tried again: %2")
                .arg(requests.size())
                .arg(stored.error));
        m_unstored = std::move(requests);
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
    // Every command comes from an agent, which may send its heart beats here (its own send
    // requests were stored as they were read); nothing else.
    for (const Command &command : m_commands.TakeAll()) {
        QString fields;
        bool allowed = false;
        if (m_codec.ParseMsg(command.frame, fields) == CIPCMsgHandler::HeartBeatMsg) {
            Log(CDebugTool::Routine, QStringLiteral("Received heartbeat msg: %1").arg(fields));
            allowed = HandleHeartBeat(fields, command.fromAgent);
        }
        if (!allowed)
            WarnOnce(command.connection, command.fromAgent, command.frame);
    }
    if (m_newRows.exchange(false) && !ReadNewRows())
        m_newRows = true; // read again at the next pass
    DeliverHeld();
    PruneRequests();
}

void CVexaServer::PruneRequests()
{
    const QDateTime now = Clock::Now();
    if (m_lastPrune.isValid() && m_lastPrune.addSecs(PruneEveryMinutes * 60) > now)
        return;
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    if (const SqlResult pruned = CServerRequestSet(Main).Prune(now.addDays(-KeepRequestDays));
        !pruned) {
        Log(CDebugTool::Attention,
            QStringLiteral("Agents' requests older than %1 days not forgotten yet: %2")
                .arg(KeepRequestDays)
                .arg(pruned.error));
        return;
    }
    m_lastPrune = now;
}

void CVexaServer::DeliverHeld()
{
    // Delivered, expired and ownerless items leave memory; their rows go with them (and those
    // whose delete failed before).
    std::vector<qint64> doneSms = std::exchange(m_undeletedSms, {});
    std::vector<qint64> doneReports = std::exchange(m_undeletedReports, {});
    const QDateTime now = Clock::Now();
    const auto ownerOf = [&now](qint32 agentID, const QDateTime &expires) {
        return expires < now ? QString() : AgentName(agentID);
    };
    std::erase_if(m_undelivered, [&](const INCOMING_SMS &sms) {
        const QString name = ownerOf(sms.AgentID, sms.ExpiredTime);
        const INCOMING_MSG message{sms.AgentID, sms.Message, sms.Sender};
        if (!name.isEmpty()
            && !SendToAgent(name, m_codec.ComposeMsg(CIPCMsgHandler::IncomingMsg, &message)))
            return false;
        doneSms.push_back(sms.ServerJobID);
        return true;
    });
    std::erase_if(m_reports, [&](const HELD_SEND_REPORT &report) {
        const QString name = ownerOf(report.AgentID, report.ExpiredTime);
        // The library's own callers get "OK" or "ERR" alone, as they always did.
        const QString detail = report.Unconfirmed && !IsLibraryMessageId(report.MsgID, name)
                                   ? QStringLiteral("unconfirmed")
                                   : QString();
        const SMS_SEND_REPORT message{name, report.MsgID, report.Success ? 1 : 0, detail};
        if (!name.isEmpty()
            && !SendToAgent(name, m_codec.ComposeMsg(CIPCMsgHandler::SMSSendReport, &message)))
            return false;
        doneReports.push_back(report.ServerReportID);
        return true;
    });
    if (doneSms.empty() && doneReports.empty())
        return;
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    const SqlResult deleted
        = vexa::platform::SerialisedWrite::Run(Main, HeldRowsLock, [&]() -> SqlResult {
              for (const qint64 id : doneSms)
                  if (SqlResult step = CServerJobSet(Main).Delete(id); !step)
                      return step;
              for (const qint64 id : doneReports)
                  if (SqlResult step = CServerReportSet(Main).Delete(id); !step)
                      return step;
              return Done;
          });
    NoteLastRows();
    if (deleted)
        return;
    // Tried again at the next pass, and never taken into memory again meanwhile; a stop first
    // leaves them to be delivered again after the restart: twice rather than never.
    Log(CDebugTool::Attention,
        QStringLiteral("%1 delivered agent row(s) not deleted yet: %2")
            .arg(doneSms.size() + doneReports.size())
            .arg(deleted.error));
    m_undeletedSms = std::move(doneSms);
    m_undeletedReports = std::move(doneReports);
}

SqlResult CVexaServer::HandleSendRequest(const QStringList &parts)
{
    const QString &agentName = parts[1];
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
    // Taken once: the same request offered again (the same ID, number and text; an agent whose
    // IDs come from a coarse clock may give one ID to several requests, each its own) is
    // answered with its result, or by the report still to come. An ID the agent library made may
    // repeat, and is never offered again: each such request is new.
    const CServerRequestSet requests(Main);
    if (job.JobID > 0 && !job.Requester.isEmpty()
        && !IsLibraryMessageId(job.Requester, agentName)) {
        KnownRequest known = KnownRequest::New;
        if (SqlResult found
            = requests.Find(job.JobID, job.Requester, job.Numbers[0], job.Message, known);
            !found)
            return found;
        if (known != KnownRequest::New) {
            Log(CDebugTool::Routine,
                QStringLiteral("Send request %1 of %2 was taken before: %3")
                    .arg(job.Requester, agentName,
                         known == KnownRequest::Pending
                             ? QStringLiteral("its report follows once it is sent")
                             : QStringLiteral("answered with its result")));
            return known == KnownRequest::Pending
                       ? Done
                       : HoldSendReport(job.JobID, job.Requester, known == KnownRequest::Sent,
                                        known == KnownRequest::Unconfirmed);
        }
        if (SqlResult noted = requests.Insert(job.JobID, job.Requester, job.Numbers[0], job.Message,
                                              header.SubmitTime);
            !noted)
            return noted;
    }
    CEIManager *manager = handler->GetEIManager();
    // A request no interface takes is reported as not sent at once: the agent waits for no
    // report that would never come.
    if (!manager || manager->SubmitJob(header, job) != 0)
        return HoldSendReport(job.JobID, job.Requester, false);
    return Done;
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
    SqlResult held;
    if (const auto *route = std::get_if<AGENT_ROUTE_JOB>(&body);
        header.JobType == AgentRouteJobType && route)
        held = HoldRoutedSMS(qint32(route->AgentID), route->Message, route->PhoneNum);
    else if (const auto *report = std::get_if<SEND_REPORT_JOB>(&body);
             header.JobType == SendReportJobType && report)
        held = HoldSendReport(qint32(report->JobID), report->Requester, report->Success != 0);
    else
        // Messages leave through the modems or the gateway, never through the server side itself.
        return JobRefused;
    return held ? 0 : QueueNotWritten;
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
