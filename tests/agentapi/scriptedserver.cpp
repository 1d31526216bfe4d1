/*
 * Runs a loopback server for the agent tests. The constructor initialises the server, reads the
 * port it bound and starts a thread that calls Poll about every 2 ms until the destructor sets the
 * stop event. Each poll takes every complete frame from each connected slot, records it and hands
 * it to Answer, which parses it and writes back the reply the script asks for. Frames,
 * CountFrames, SendToAgent and AgentConnected run on the test's thread, so the frame list and the
 * slot list are only touched under their locks.
 */
#include "scriptedserver.h"

#include <QFile>

namespace agenttest {

ScriptedServer::ScriptedServer(Script script) : m_script(script)
{
    m_server.Init(2);
    // The port is kept for WriteAgentIni, which is how the agent under test is pointed at this
    // server.
    m_port = m_server.GetBoundPort();
    m_thread = std::thread([this] {
        // Poll runs as long as Wait reports the stop event unset after each 2 ms wait.
        while (!m_stop.Wait(std::chrono::milliseconds(2)))
            Poll();
    });
}

ScriptedServer::~ScriptedServer()
{
    // The thread is stopped and joined before CleanUp, so Poll never walks slots that are being
    // torn down.
    m_stop.Set();
    m_thread.join();
    m_server.CleanUp();
}

void ScriptedServer::Poll()
{
    // The slot lock is held for the whole walk, so the slot list cannot change while frames are
    // read and answered.
    std::lock_guard slots(m_server.m_slotsLock);
    for (auto &slot : m_server.m_slots) {
        if (slot->GetState() != CWinSock::StateConnected)
            continue;
        // One read can carry several frames, so frames are taken until an empty one comes back.
        for (;;) {
            QString frame;
            slot->GetBufferTillDelimeter(frame, m_codec.m_terminator);
            if (frame.isEmpty())
                break;
            {
                // The frame is recorded before it is answered, under its own lock because the
                // test's thread reads the list.
                std::lock_guard lock(m_framesLock);
                m_frames.append(frame);
            }
            Answer(*slot, frame);
        }
    }
}

void ScriptedServer::Answer(CWinSockDirectClient &slot, const QString &frame)
{
    QString fields;
    const unsigned type = m_codec.ParseMsg(frame, fields);
    const QStringList field = fields.split(m_codec.m_separator);
    QString reply;
    if (type == CIPCMsgHandler::AuthenMsg && m_script.answerAuthentication) {
        reply = m_codec.ComposeMsg(CIPCMsgHandler::AuthenResult, &m_script.authenResult);
    } else if (type == CIPCMsgHandler::SendTextMsg && m_script.answerSends && field.size() == 6) {
        const INCOMING_MSG incoming{1, QStringLiteral("Re: ") + field[2], field[3]};
        reply = m_codec.ComposeMsg(CIPCMsgHandler::IncomingMsg, &incoming);
        const SMS_SEND_REPORT report{field[1], field[0], 1, {}};
        reply += m_codec.ComposeMsg(CIPCMsgHandler::SMSSendReport, &report);
    } else if (type == CIPCMsgHandler::HeartBeatMsg && m_script.answerHeartBeats
               && field.size() == 2) {
        // A heart beat's two fields come back in reverse order, followed by the current time in
        // wire format.
        const HEART_BEAT_RESPONSE response{
            field[1], field[0], CIPCMsgHandler::FormatWireTime(QDateTime::currentDateTime())};
        reply = m_codec.ComposeMsg(CIPCMsgHandler::HeartBeatResponse, &response);
    }
    // Any other frame type, a script flag that is off, or a wrong field count leaves the reply
    // empty, so nothing is sent.
    if (!reply.isEmpty()) {
        const QByteArray wire = CIPCMsgHandler::ToWire(reply);
        slot.SendToSocket(wire.constData(), int(wire.size()));
    }
}

QStringList ScriptedServer::Frames() const
{
    std::lock_guard lock(m_framesLock);
    return m_frames;
}

int ScriptedServer::CountFrames(const QString &key) const
{
    std::lock_guard lock(m_framesLock);
    int count = 0;
    for (const QString &frame : m_frames)
        count += frame.startsWith(key + m_codec.m_separator) ? 1 : 0;
    return count;
}

bool ScriptedServer::AgentConnected()
{
    std::lock_guard slots(m_server.m_slotsLock);
    for (auto &slot : m_server.m_slots) {
        if (slot->GetState() == CWinSock::StateConnected)
            return true;
    }
    return false;
}

void ScriptedServer::SendToAgent(const QStringList &frames)
{
    // The extra terminator ends the last frame too: {"A", "B"} goes out as A, terminator, B,
    // terminator.
    const QByteArray wire
        = CIPCMsgHandler::ToWire(frames.join(m_codec.m_terminator) + m_codec.m_terminator);
    std::lock_guard slots(m_server.m_slotsLock);
    for (auto &slot : m_server.m_slots) {
        if (slot->GetState() == CWinSock::StateConnected) {
            slot->SendToSocket(wire.constData(), int(wire.size()));
            // Only the first connected slot gets the frames; with none connected nothing is sent.
            return;
        }
    }
}

void ScriptedServer::WriteAgentIni(const QString &folder, const QString &extraLines) const
{
    QFile file(folder + QStringLiteral("/Agent.ini"));
    // Truncate replaces any earlier file; if the file cannot be opened, nothing is written and no
    // error is reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The extra lines come first: the first of two equal keys wins.
    file.write(QStringLiteral("[General]\n%1\nPortNum=%2\nServerIP1=127.0.0.1\nAgentName=Desk1\n")
                   .arg(extraLines)
                   .arg(m_port)
                   .toUtf8());
}

} // namespace agenttest
