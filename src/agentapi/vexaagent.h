#pragma once

#include "agentapi/agentapiexport.h"
#include "agentapi/ipcmsghandler.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class CWinSockDirectClient;

// One text of a batch for the server: what SendTextMsg takes, and the message ID the server's
// report will carry, filled by ComposeTextMsgs where the sender gives none.
struct SEND_TEXT_REQUEST
{
    QString text;
    QString number;
    quint8 dataCoding = 0;
    int priority = 0;
    QString messageId;
};

// Texts composed for one write: their frames one after the other, and where each frame ends.
struct COMPOSED_TEXTS
{
    QByteArray wire;
    std::vector<qsizetype> frameEnds;
};

// The agent end of the agent/server link: reads Agent.ini from the recorded working directory,
// connects to the server, authenticates with the agent code, then sends text messages and heart
// beats and takes received frames apart. Any thread may send and receive; one lock serialises
// them, and the connection's own receive lock nests inside it.
class VEXAAGENTAPI_EXPORT CVexaAgent
{
public:
    enum Result : unsigned
    {
        Ok = 0,
        NoConnectionCreated = 212,
        NoAuthenResult = 213,
        ReceivedIncomingMsg = 216,
        ReceivedSendReport = 217,
        ReceivedHeartBeatResponse = 218,
        EmptyFrame = 219,
        NotConnected = 220,
        NoSettingsFile = 601,
    };
    // Polls for the authentication answer when AuthenTime is 0 or less.
    static constexpr int DefaultAuthenPolls = 5;
    // A message ID this class makes is the agent name and this many decimal digits.
    static constexpr int MessageIdDigits = 11;
    // The clock of those digits: microseconds since the epoch. A test installs one that stands
    // still or wraps; nullptr restores the system clock. Library-wide.
    using IdClock = qint64 (*)();
    static void SetIdClock(IdClock clock);

    CVexaAgent();
    // Closes the connection if the owner did not: its workers must not outlive it.
    virtual ~CVexaAgent();
    CVexaAgent(const CVexaAgent &) = delete;
    CVexaAgent &operator=(const CVexaAgent &) = delete;

    unsigned Init();
    unsigned InitConfig();
    int SendAuthenticationMsg();
    // Sends one text; the message ID the server's report will carry goes to messageId (the agent
    // name and MessageIdDigits digits, see NextMessageId). 0 when it was written to the
    // connection; 220 without a connection (never opened, or closed by the server), a socket code
    // when the write failed, 219 for a frame that cannot be composed.
    unsigned SendTextMsg(const QString &text, const QString &number, QString &messageId,
                         quint8 dataCoding, int priority);
    // A batch in two steps, so that the sender can note the batch as handed over between them
    // and nothing but one write follows: each text composed as its own "SendTextMsg" frame with
    // its own message ID (219 when one cannot be composed; a request that brings an ID keeps it,
    // so a text offered again carries the ID it had), then the frames sent in one write
    // with SendTextMsg's codes. `written` is how many frames, from the first, went wholly to the
    // connection: all of them on 0, those before the break when the write failed.
    unsigned ComposeTextMsgs(std::vector<SEND_TEXT_REQUEST> &requests, COMPOSED_TEXTS &out);
    unsigned SendComposed(const COMPOSED_TEXTS &texts, size_t &written);
    unsigned SendHeartBeatMsg();
    unsigned RcvMsg(QString &first, QString &second);
    // The same, and for a send report what its server says more about the result after "OK" or
    // "ERR" ("unconfirmed"; empty for other frames), which `second` then leaves out: a server
    // says it only where the agent made the message ID itself (ComposeTextMsgs).
    unsigned RcvMsg(QString &first, QString &second, QString &detail);
    void CleanUp();

    QString GetAgentName() const;
    // Whether the connection is open: the server closing it (a refused login, a server stopped)
    // ends it at once.
    bool IsConnected() const;

    // Records the process's working directory as the folder of Agent.ini (library-wide).
    static void StoreCurrentDirectory();
    // Reads Agent.ini from this folder instead of the recorded working directory, for a program
    // that keeps its settings elsewhere and never changes directory. Empty restores the default.
    void SetSettingsFolder(const QString &folder);

private:
    // The digits follow the clock in steps of 10 microseconds, modulo 10^11 (a cycle of 11.6
    // days, longer than a server remembers a request), and never repeat within the process: two
    // IDs within one step, or after the clock went back or wrapped, take the next number after
    // the last. Two processes repeat an ID only where the clock read alike in both (set back
    // between them), or where one made IDs faster than one a step and the next began within
    // the lead it took; so a server takes every request of this form as new, dropping none.
    QString NextMessageId();

    std::unique_ptr<CWinSockDirectClient> m_connection;
    QString m_settingsFile;
    QString m_settingsFolder; // empty: the recorded working directory
    QString m_agentCode;      // shared secret; never logged
    CIPCMsgHandler m_codec;
    mutable std::mutex m_lock;
    QString m_serverIP1;
    QString m_serverIP2;
    QString m_agentName;
    unsigned m_portNum = 1181;
    int m_authenTime = 0;
    int m_useComputerName = 0;
};
