#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The records of the seven agent/server messages.
struct AUTHEN_MSG
{
    QString agentName;
    QString agentCode;
};

struct SEND_TEXT_MSG
{
    QString messageId;
    QString agentName;
    QString messageText;
    QString recipientNumber;
    QString dataCoding;
    QString priority;
};

struct INCOMING_MSG
{
    qint32 agentId = 0;
    QString messageText;
    QString senderNumber;
};

struct SMS_SEND_REPORT
{
    QString agentName;
    QString messageId;
    qint32 success = 0;
    // More about the result, as a fourth field after "OK" or "ERR" when not empty ("unconfirmed":
    // it may have gone out). Only for an agent that made the ID itself: the library's own
    // callers get the result alone.
    QString detail;
};

struct HEART_BEAT_MSG
{
    QString agentTime;
    QString agentName;
};

struct HEART_BEAT_RESPONSE
{
    QString agentName;
    QString agentTime;
    QString serverTime;
};

// Composes and parses the frames of the agent/server link: the key word, each field after the
// separator U+0010, then the terminator U+001A; on the wire UTF-16LE with nothing in between.
// One object serves one thread at a time (it holds the last composed frame).
class CIPCMsgHandler
{
public:
    enum MessageType : unsigned
    {
        Unknown = 0,
        AuthenMsg = 1,        // AUTHEN_MSG
        AuthenResult = 2,     // QString
        SendTextMsg = 3,      // SEND_TEXT_MSG
        IncomingMsg = 4,      // INCOMING_MSG
        SMSSendReport = 5,    // SMS_SEND_REPORT
        HeartBeatMsg = 6,     // HEART_BEAT_MSG
        HeartBeatResponse = 7 // HEART_BEAT_RESPONSE
    };

    // The agent code both ends use when their settings name none.
    static constexpr const char *DefaultAgentCode = "VexaAgent";

    CIPCMsgHandler();
    virtual ~CIPCMsgHandler();

    // Builds the frame of the given type from the record of that type; an unknown type gives an
    // empty frame. A separator or terminator inside a field becomes a space, so no field can cut
    // or forge a frame. The reference holds until the next call.
    const QString &ComposeMsg(unsigned type, const void *record);
    // The type of a frame (terminator already removed) and, when it has a separator, the text
    // after its first separator. Without a separator: 0, fields untouched.
    unsigned ParseMsg(const QString &frame, QString &fields) const;

    // The frame's UTF-16 code units in little-endian order, as they go on the wire.
    static QByteArray ToWire(const QString &frame);
    // A local time as both ends send it: "%B %d, %Y %H:%M:%S" in the C locale.
    static QString FormatWireTime(const QDateTime &time);

    QString m_separator;
    QString m_terminator;

private:
    void AppendField(const QString &text);

    QString m_composed;
};
