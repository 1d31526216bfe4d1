/*
 * The agent end of the link. InitConfig reads the settings, then Init opens a connection and
 * authenticates while holding m_lock. The send methods compose frames through the shared codec and
 * write them, and RcvMsg takes one terminated frame from the connection's buffer and splits its
 * fields. m_lock guards the connection, the settings and the codec's composed buffer; InitConfig
 * and SendAuthenticationMsg take no lock of their own and rely on Init holding it. Message IDs
 * come from a process-wide counter driven by a clock.
 */
#include "vexaagent.h"

#include "netspan/winsockdirectclient.h"
#include "platform/inifile.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using vexa::platform::IniFile;

namespace {

const QString Section = QStringLiteral("General");
// Text settings are cut to 199 units, which is why VEXAAGENT_MSGID_SIZE is 211: 199 name units, 11
// digits and the terminator.
constexpr qsizetype MaxSettingText = 199;
// The authentication wait is the number of polls times this, so AuthenTime counts seconds.
constexpr int AuthenPollMs = 1000;

struct WorkingDirectory
{
    std::mutex lock;
    QString path;
};

WorkingDirectory &RecordedDirectory()
{
    // A function-local static, built on first use; its own mutex serves the static
    // StoreCurrentDirectory, which has no object lock.
    static WorkingDirectory directory;
    return directory;
}

// Atomic so that SetIdClock and NextMessageId on different threads each see a whole pointer.
std::atomic<CVexaAgent::IdClock> g_idClock{nullptr};

// Microseconds since the epoch, by the installed ID clock or the system's.
qint64 IdClockNow()
{
    if (const CVexaAgent::IdClock clock = g_idClock.load())
        return clock();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

CVexaAgent::CVexaAgent() : m_agentCode(QString::fromLatin1(CIPCMsgHandler::DefaultAgentCode))
{
    // Every construction overwrites the recorded folder with the current working directory.
    StoreCurrentDirectory();
}

CVexaAgent::~CVexaAgent()
{
    CleanUp();
}

void CVexaAgent::StoreCurrentDirectory()
{
    WorkingDirectory &directory = RecordedDirectory();
    std::lock_guard lock(directory.lock);
    directory.path = QDir::currentPath();
}

void CVexaAgent::SetSettingsFolder(const QString &folder)
{
    std::lock_guard lock(m_lock);
    m_settingsFolder = folder;
}

QString CVexaAgent::GetAgentName() const
{
    std::lock_guard lock(m_lock);
    return m_agentName;
}

bool CVexaAgent::IsConnected() const
{
    std::lock_guard lock(m_lock);
    return m_connection && m_connection->GetState() == CWinSock::StateConnected;
}

unsigned CVexaAgent::InitConfig()
{
    // Reads m_settingsFolder without locking: the only caller here is Init, which holds m_lock.
    QString folder = m_settingsFolder;
    if (folder.isEmpty()) {
        WorkingDirectory &directory = RecordedDirectory();
        std::lock_guard lock(directory.lock);
        folder = directory.path;
    }
    // An empty file name returns 601 before any file is read.
    if (m_settingsFile.isEmpty())
        return NoSettingsFile;
    const IniFile::Snapshot settings(folder + QLatin1Char('/') + m_settingsFile);
    auto readInt = [&](const char *key, int defaultValue) {
        const auto text = settings.Value(Section, QLatin1String(key));
        // An absent key gives the default, for example 1181 when PortNum is missing.
        return text ? IniFile::ParseInt(*text) : defaultValue;
    };
    auto readText = [&](const char *key, const QString &defaultValue) {
        const auto text = settings.Value(Section, QLatin1String(key));
        return text ? text->left(MaxSettingText) : defaultValue;
    };
    m_portNum = unsigned(readInt("PortNum", 1181));
    m_useComputerName = readInt("UseComputerName", 0);
    m_serverIP1 = readText("ServerIP1", QString());
    m_serverIP2 = readText("ServerIP2", QString());
    m_agentName = readText("AgentName", QString());
    m_authenTime = readInt("AuthenTime", 0);
    m_agentCode = readText("AgentCode", QString::fromLatin1(CIPCMsgHandler::DefaultAgentCode));
    return Ok;
}

unsigned CVexaAgent::Init()
{
    std::lock_guard lock(m_lock);
    m_settingsFile = QStringLiteral("Agent.ini");
    if (const unsigned code = InitConfig())
        return code;
    // UseComputerName not 0 selects ServerIP2, otherwise ServerIP1.
    const QString server = m_useComputerName != 0 ? m_serverIP2 : m_serverIP1;

    // A second Init without CleanUp replaces the old connection, which closes as it goes.
    m_connection.reset(new (std::nothrow) CWinSockDirectClient(m_portNum));
    unsigned code = NoConnectionCreated;
    if (m_connection) {
        code = m_connection->Init(m_agentName, 0, 0);
        if (code == Ok)
            code = m_connection->ConnectToServer(server);
        if (code == Ok)
            code = unsigned(SendAuthenticationMsg());
    }
    // Any failure closes and drops the connection, so IsConnected is false and sends return
    // NotConnected.
    if (code != Ok && m_connection) {
        m_connection->CleanUp();
        m_connection.reset();
    }
    return code;
}

int CVexaAgent::SendAuthenticationMsg()
{
    // Runs inside Init's lock on a fresh connection.
    if (!m_connection)
        return NoConnectionCreated;
    const AUTHEN_MSG message{m_agentName, m_agentCode};
    const QByteArray wire
        = CIPCMsgHandler::ToWire(m_codec.ComposeMsg(CIPCMsgHandler::AuthenMsg, &message));
    // The write's result is not checked; a lost login shows up as no answer before the deadline.
    if (!wire.isEmpty())
        m_connection->SendToSocket(wire.constData(), int(wire.size()));

    // Wait up to one second per poll for an "AuthenResult"; other frames are dropped. The
    // buffer is looked at often so a prompt answer is taken at once. Only "OK" lets the agent in:
    // a server refuses with "ERR" and closes the connection, and a closed connection answers
    // nothing more.
    const int polls = m_authenTime > 0 ? m_authenTime : DefaultAuthenPolls;
    // With AuthenTime 0 or less this is 5 polls, a 5000 ms deadline.
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::milliseconds(qint64(polls) * AuthenPollMs);
    for (;;) {
        // The state is read before the buffer, so an answer that arrived just before the server
        // closed is still taken.
        const bool open = m_connection->GetState() == CWinSock::StateConnected;
        QString frame;
        m_connection->GetBufferTillDelimeter(frame, m_codec.m_terminator);
        QString fields;
        if (!frame.isEmpty() && m_codec.ParseMsg(frame, fields) == CIPCMsgHandler::AuthenResult)
            return fields == QLatin1String("OK") ? int(Ok) : int(NoAuthenResult);
        // Checked after every frame, so a server that keeps sending others cannot hold Init.
        if (!open || std::chrono::steady_clock::now() >= deadline)
            return NoAuthenResult;
        // Sleeps only when nothing was buffered, so queued frames are drained without delay.
        if (frame.isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CVexaAgent::SetIdClock(IdClock clock)
{
    g_idClock = clock;
}

QString CVexaAgent::NextMessageId()
{
    constexpr qint64 StepMicroseconds = 10;
    constexpr qint64 Cycle = 100'000'000'000;
    static_assert(MessageIdDigits == 11, "the cycle is 10^MessageIdDigits");
    static std::mutex lock;
    static qint64 last = -1;
    // Example: 1,700,000,123,456,789 µs divided by 10 is 170,000,012,345,678, and modulo 10^11
    // that is 12,345,678, written as "00012345678".
    const qint64 now = IdClockNow() / StepMicroseconds % Cycle;
    // The C++ remainder keeps the sign of a negative clock, so one cycle is added to bring it into
    // 0 to 10^11 - 1.
    const qint64 clock = now < 0 ? now + Cycle : now;
    qint64 next = clock;
    {
        std::lock_guard guard(lock);
        // The clock counts only where it is ahead of the last number (by less than half a cycle:
        // more is a clock gone back); otherwise the number after the last.
        const qint64 ahead = ((clock - last) % Cycle + Cycle) % Cycle;
        // On the first call last is -1, so the clock value is taken as it is.
        if (last >= 0 && (ahead == 0 || ahead >= Cycle / 2))
            next = (last + 1) % Cycle;
        last = next;
    }
    // Zero-padded to 11 digits, so every ID has the name followed by exactly MessageIdDigits
    // digits.
    return m_agentName + QStringLiteral("%1").arg(next, MessageIdDigits, 10, QLatin1Char('0'));
}

unsigned CVexaAgent::SendTextMsg(const QString &text, const QString &number, QString &messageId,
                                 quint8 dataCoding, int priority)
{
    // The empty messageId makes ComposeTextMsgs assign a new one.
    std::vector<SEND_TEXT_REQUEST> one{{text, number, dataCoding, priority, {}}};
    COMPOSED_TEXTS composed;
    size_t written = 0;
    unsigned code = ComposeTextMsgs(one, composed);
    if (code == Ok)
        code = SendComposed(composed, written);
    // The ID is copied back even when the send failed, since composing assigned it first.
    messageId = one.front().messageId;
    return code;
}

unsigned CVexaAgent::ComposeTextMsgs(std::vector<SEND_TEXT_REQUEST> &requests, COMPOSED_TEXTS &out)
{
    std::lock_guard lock(m_lock);
    // Reset so that a reused COMPOSED_TEXTS carries no earlier frames.
    out = COMPOSED_TEXTS();
    unsigned code = Ok;
    for (SEND_TEXT_REQUEST &request : requests) {
        if (request.messageId.isEmpty())
            request.messageId = NextMessageId();
        const SEND_TEXT_MSG message{request.messageId,
                                    m_agentName,
                                    request.text,
                                    request.number,
                                    QString::number(request.dataCoding),
                                    QString::number(request.priority)};
        const QString &frame = m_codec.ComposeMsg(CIPCMsgHandler::SendTextMsg, &message);
        // The loop continues after an empty frame, which adds no bytes but still records an end
        // equal to the previous one.
        if (frame.isEmpty())
            code = EmptyFrame;
        out.wire += CIPCMsgHandler::ToWire(frame);
        // Ends are running byte totals: frames of 100 and 80 bytes give {100, 180}.
        out.frameEnds.push_back(out.wire.size());
    }
    return code;
}

unsigned CVexaAgent::SendComposed(const COMPOSED_TEXTS &texts, size_t &written)
{
    std::lock_guard lock(m_lock);
    written = 0;
    if (!m_connection || m_connection->GetState() != CWinSock::StateConnected)
        return NotConnected;
    if (texts.wire.isEmpty())
        return Ok;
    // A send into a connection that broke unnoticed may still be lost: its report never comes.
    int sent = 0;
    const unsigned code
        = m_connection->SendToSocket(texts.wire.constData(), int(texts.wire.size()), &sent);
    // Counts ends not above sent: with {100, 180}, 150 bytes sent gives 1 and 180 gives 2.
    written
        = size_t(std::upper_bound(texts.frameEnds.begin(), texts.frameEnds.end(), qsizetype(sent))
                 - texts.frameEnds.begin());
    return code;
}

unsigned CVexaAgent::SendHeartBeatMsg()
{
    std::lock_guard lock(m_lock);
    const HEART_BEAT_MSG message{CIPCMsgHandler::FormatWireTime(QDateTime::currentDateTime()),
                                 m_agentName};
    const QString &frame = m_codec.ComposeMsg(CIPCMsgHandler::HeartBeatMsg, &message);
    // Without a connection nothing is sent, yet Ok is still returned.
    if (!frame.isEmpty() && m_connection) {
        const QByteArray wire = CIPCMsgHandler::ToWire(frame);
        m_connection->SendToSocket(wire.constData(), int(wire.size()));
    }
    return Ok;
}

unsigned CVexaAgent::RcvMsg(QString &first, QString &second)
{
    QString detail;
    return RcvMsg(first, second, detail);
}

unsigned CVexaAgent::RcvMsg(QString &first, QString &second, QString &detail)
{
    detail.clear();
    QString frame;
    {
        std::lock_guard lock(m_lock);
        // The lock is held only while the frame is taken; parsing runs after it is released.
        if (m_connection)
            m_connection->GetBufferTillDelimeter(frame, m_codec.m_terminator);
    }
    if (frame.isEmpty())
        return Ok;

    QString fields;
    unsigned code = Ok;
    // Other frame types keep code Ok, but their fields are still split into the outs.
    switch (m_codec.ParseMsg(frame, fields)) {
    case CIPCMsgHandler::IncomingMsg:
        code = ReceivedIncomingMsg;
        break;
    case CIPCMsgHandler::SMSSendReport:
        code = ReceivedSendReport;
        break;
    case CIPCMsgHandler::HeartBeatResponse:
        code = ReceivedHeartBeatResponse;
        break;
    default:
        break;
    }
    // The outs take the second wire field and everything after the second separator.
    const qsizetype firstSeparator = fields.indexOf(m_codec.m_separator);
    if (firstSeparator >= 0) {
        const qsizetype secondSeparator = fields.indexOf(m_codec.m_separator, firstSeparator + 1);
        if (secondSeparator >= 0) {
            first = fields.mid(firstSeparator + 1, secondSeparator - firstSeparator - 1);
            second = fields.mid(secondSeparator + 1);
            // A report's result stays "OK" or "ERR" whatever the server says after it.
            const qsizetype more = second.indexOf(m_codec.m_separator);
            // Only reports split off the detail; for other types later separators stay inside
            // second.
            if (code == ReceivedSendReport && more >= 0) {
                detail = second.mid(more + 1);
                second.truncate(more);
            }
        }
    }
    return code;
}

void CVexaAgent::CleanUp()
{
    std::lock_guard lock(m_lock);
    // The null check makes a second CleanUp, or one after a failed Init, do nothing.
    if (m_connection) {
        m_connection->CleanUp();
        m_connection.reset();
    }
}
