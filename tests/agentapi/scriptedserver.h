#pragma once

#include "agentapi/ipcmsghandler.h"
#include "netspan/winsockdirectserver.h"
#include "platform/stopevent.h"

#include <QStringList>
#include <mutex>
#include <thread>

namespace agenttest {

// A small server for the agent's tests, on Netspan over loopback: it records every frame agents
// send and, as told, answers authentication, send requests and heart beats as a real server would.
class ScriptedServer
{
public:
    struct Script
    {
        bool answerAuthentication = true;
        QString authenResult = QStringLiteral("OK"); // the answer's field
        bool answerSends = false;      // an "IncomingMsg" echo and an "SMSSendReport" per send
        bool answerHeartBeats = false; // a "HeartBeatResponse"
    };

    explicit ScriptedServer(Script script);
    ~ScriptedServer();

    unsigned Port() const { return m_port; }
    QStringList Frames() const;
    int CountFrames(const QString &key) const;
    // Sends frames, composed as one write, to the first connected agent.
    void SendToAgent(const QStringList &frames);
    bool AgentConnected();

    // Writes Agent.ini [General] into the folder: the extra lines, then this server's port,
    // ServerIP1 127.0.0.1 and AgentName Desk1.
    void WriteAgentIni(const QString &folder, const QString &extraLines) const;

private:
    void Poll();
    void Answer(CWinSockDirectClient &slot, const QString &frame);

    Script m_script;
    CWinSockDirectServer m_server{0};
    unsigned m_port = 0;
    CIPCMsgHandler m_codec;
    mutable std::mutex m_framesLock;
    QStringList m_frames;
    vexa::platform::StopEvent m_stop;
    std::thread m_thread;
};

} // namespace agenttest
