/*
 * Turns the seven message records into text frames and back. ComposeMsg writes the type's key
 * word, each field after a separator, then one terminator into a buffer the object keeps and
 * returns by reference. ParseMsg cuts a received frame at its terminator, reads the key word
 * before the first separator and maps it back to a type number. ToWire and FormatWireTime are
 * stateless helpers for the byte form and the time text. Keys is indexed by type minus one, so its
 * order must follow the MessageType enum.
 */
#include "ipcmsghandler.h"

#include <QLocale>
#include <QtEndian>

namespace {

// Index is type - 1, "AuthenMsg" for 1 through "HeartBeatResponse" for 7; reordering this list
// changes both what ComposeMsg writes and what ParseMsg returns.
const char *const Keys[] = {"AuthenMsg",     "AuthenResult", "SendTextMsg",      "IncomingMsg",
                            "SMSSendReport", "HeartBeatMsg", "HeartBeatResponse"};

} // namespace

// Both are one-character strings and public, because CVexaAgent uses them to find frame ends and
// split fields.
CIPCMsgHandler::CIPCMsgHandler() : m_separator(QChar(0x10)), m_terminator(QChar(0x1A)) {}

CIPCMsgHandler::~CIPCMsgHandler() = default;

void CIPCMsgHandler::AppendField(const QString &text)
{
    // A copy is cleaned so that either control character inside a field becomes a space, for
    // example "a" U+0010 "b" becomes "a b".
    QString field = text;
    field.replace(m_separator, QStringLiteral(" ")).replace(m_terminator, QStringLiteral(" "));
    m_composed += m_separator + field;
}

const QString &CIPCMsgHandler::ComposeMsg(unsigned type, const void *record)
{
    m_composed.clear();
    // Types outside 1 to 7 or a null record leave the buffer cleared, and callers treat that empty
    // frame as a failure.
    if (type < AuthenMsg || type > HeartBeatResponse || !record)
        return m_composed;
    m_composed = QString::fromLatin1(Keys[type - 1]);
    switch (type) {
    case AuthenMsg: {
        const auto &msg = *static_cast<const AUTHEN_MSG *>(record);
        AppendField(msg.agentCode);
        AppendField(msg.agentName);
        break;
    }
    case AuthenResult:
        // This type's record is a bare QString, not a struct.
        AppendField(*static_cast<const QString *>(record));
        break;
    case SendTextMsg: {
        const auto &msg = *static_cast<const SEND_TEXT_MSG *>(record);
        // The order of this list is the order on the wire.
        for (const QString *field : {&msg.messageId, &msg.agentName, &msg.messageText,
                                     &msg.recipientNumber, &msg.dataCoding, &msg.priority})
            AppendField(*field);
        break;
    }
    case IncomingMsg: {
        const auto &msg = *static_cast<const INCOMING_MSG *>(record);
        AppendField(QString::number(msg.agentId));
        AppendField(msg.messageText);
        AppendField(msg.senderNumber);
        break;
    }
    case SMSSendReport: {
        const auto &msg = *static_cast<const SMS_SEND_REPORT *>(record);
        AppendField(msg.agentName);
        AppendField(msg.messageId);
        AppendField(msg.success ? QStringLiteral("OK") : QStringLiteral("ERR"));
        // A plain report stays at three fields; the fourth appears only when detail has text.
        if (!msg.detail.isEmpty())
            AppendField(msg.detail);
        break;
    }
    case HeartBeatMsg: {
        const auto &msg = *static_cast<const HEART_BEAT_MSG *>(record);
        AppendField(msg.agentTime);
        AppendField(msg.agentName);
        break;
    }
    case HeartBeatResponse: {
        const auto &msg = *static_cast<const HEART_BEAT_RESPONSE *>(record);
        AppendField(msg.agentName);
        AppendField(msg.agentTime);
        AppendField(msg.serverTime);
        break;
    }
    }
    m_composed += m_terminator;
    return m_composed;
}

unsigned CIPCMsgHandler::ParseMsg(const QString &frame, QString &fields) const
{
    // A frame ends at its terminator even if a caller hands over more.
    const qsizetype end = frame.indexOf(m_terminator);
    // Without a terminator the whole frame is used.
    const QStringView text = end < 0 ? QStringView(frame) : QStringView(frame).left(end);
    const qsizetype separator = text.indexOf(m_separator);
    if (separator < 0)
        return Unknown;
    // Everything after the first separator, further separators included; callers split it. For
    // "IncomingMsg", "7", "hi", "123" joined by separators, fields is "7", "hi", "123" joined the
    // same way.
    fields = text.mid(separator + 1).toString();
    const QStringView key = text.left(separator);
    for (unsigned type = AuthenMsg; type <= HeartBeatResponse; ++type) {
        if (key == QLatin1String(Keys[type - 1]))
            return type;
    }
    return Unknown;
}

QByteArray CIPCMsgHandler::ToWire(const QString &frame)
{
    // Two bytes per UTF-16 code unit; a surrogate pair is two units and keeps its order.
    QByteArray bytes(frame.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < frame.size(); ++i)
        qToLittleEndian<quint16>(frame[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

QString CIPCMsgHandler::FormatWireTime(const QDateTime &time)
{
    // The C locale keeps the month name in English whatever the system locale is.
    return QLocale::c().toString(time, QStringLiteral("MMMM dd, yyyy HH:mm:ss"));
}
