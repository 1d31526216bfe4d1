// Both ends of the agent/server link build and read frames with this codec, so its output must
// match the wire format byte for byte, and no field text may cut or forge a frame.
#include "agentapi/ipcmsghandler.h"

#include <gtest/gtest.h>

namespace {

// Sep divides the key from the fields and the fields from each other; End closes a frame.
const QChar Sep(0x10);
const QChar End(0x1A);

// Builds an expected frame: the parts joined by Sep, with one End at the end.
QString Frame(const QStringList &parts)
{
    return parts.join(Sep) + End;
}

} // namespace

TEST(Codec, AuthenMsgMatchesTheWireBytes)
{
    CIPCMsgHandler codec;
    // The record names the agent first, but on the wire the code comes before the name, as the
    // empty-field case below also shows.
    const AUTHEN_MSG message{QStringLiteral("Desk1"), QStringLiteral("C")};
    const QByteArray expected
        = QByteArray::fromHex("410075007400680065006e004d0073006700" // AuthenMsg
                              "1000"
                              "4300"
                              "1000"
                              "4400650073006b003100" // Desk1
                              "1a00");
    // Compares bytes rather than text, so a change in how ToWire encodes the frame fails here even
    // when ComposeMsg's text is right.
    EXPECT_EQ(CIPCMsgHandler::ToWire(codec.ComposeMsg(CIPCMsgHandler::AuthenMsg, &message)),
              expected);
}

TEST(Codec, ComposesEveryMessageType)
{
    CIPCMsgHandler codec;
    const QString ok = QStringLiteral("OK");
    const SEND_TEXT_MSG send{"Desk10012345", "Desk1", "Hello", "+6591234567", "0", "1"};
    const INCOMING_MSG incoming{-7, QString::fromUtf8("Grüße"), "+6598765432"};
    // The result number gives "OK" for any non-zero value (1 and 5) and "ERR" only for 0; the
    // detail becomes a fifth field only when it is not empty.
    const SMS_SEND_REPORT reportOk{"Desk1", "Desk10012345", 1, {}};
    const SMS_SEND_REPORT reportOther{"Desk1", "Desk10012345", 5, {}};
    const SMS_SEND_REPORT reportErr{"Desk1", "Desk10012345", 0, {}};
    const SMS_SEND_REPORT reportUnconfirmed{"Desk1", "Desk10012345", 0, "unconfirmed"};
    const HEART_BEAT_MSG beat{"March 01, 2026 09:05:07", "Desk1"};
    const HEART_BEAT_RESPONSE response{"Desk1", "March 01, 2026 09:05:07",
                                       "March 01, 2026 09:05:08"};
    const AUTHEN_MSG authen{"Desk1", ""};
    // Types 1 to 7 each have their own key; 0 and 8 fall outside that range and give an empty
    // string.
    struct Case
    {
        const char *name;
        unsigned type;
        const void *record;
        QString expected;
    } cases[] = {
        {"empty field", 1, &authen, Frame({"AuthenMsg", "", "Desk1"})},
        {"result", 2, &ok, Frame({"AuthenResult", "OK"})},
        {"send", 3, &send,
         Frame({"SendTextMsg", "Desk10012345", "Desk1", "Hello", "+6591234567", "0", "1"})},
        {"negative agent ID", 4, &incoming,
         Frame({"IncomingMsg", "-7", QString::fromUtf8("Grüße"), "+6598765432"})},
        {"report OK", 5, &reportOk, Frame({"SMSSendReport", "Desk1", "Desk10012345", "OK"})},
        {"report non-zero", 5, &reportOther,
         Frame({"SMSSendReport", "Desk1", "Desk10012345", "OK"})},
        {"report ERR", 5, &reportErr, Frame({"SMSSendReport", "Desk1", "Desk10012345", "ERR"})},
        {"report with more", 5, &reportUnconfirmed,
         Frame({"SMSSendReport", "Desk1", "Desk10012345", "ERR", "unconfirmed"})},
        {"heart beat", 6, &beat, Frame({"HeartBeatMsg", "March 01, 2026 09:05:07", "Desk1"})},
        {"response", 7, &response,
         Frame(
             {"HeartBeatResponse", "Desk1", "March 01, 2026 09:05:07", "March 01, 2026 09:05:08"})},
        {"type 0", 0, &ok, QString()},
        {"type 8", 8, &ok, QString()},
    };
    // Each record is passed untyped, so every case pairs a type number with a record of the
    // matching struct.
    for (const Case &c : cases)
        EXPECT_EQ(codec.ComposeMsg(c.type, c.record), c.expected) << c.name;
}

TEST(Codec, SeparatorsAndTerminatorsInsideFieldsCannotForgeFrames)
{
    CIPCMsgHandler codec;
    // An SMS that tries to end its frame and start a forged report.
    const INCOMING_MSG incoming{
        3, QStringLiteral("hi") + End + QStringLiteral("SMSSendReport") + Sep + QStringLiteral("x"),
        QStringLiteral("+65") + Sep};
    const QString frame = codec.ComposeMsg(CIPCMsgHandler::IncomingMsg, &incoming);
    // Each End and Sep inside the text and number fields becomes a space, so the frame keeps its
    // four fields.
    EXPECT_EQ(frame, Frame({"IncomingMsg", "3", "hi SMSSendReport x", "+65 "}));
    EXPECT_EQ(frame.count(End), 1);
}

TEST(Codec, ParsesKeysAndFields)
{
    CIPCMsgHandler codec;
    struct Case
    {
        const char *name;
        QString frame;
        unsigned type;
        // Fields are preset to this marker so a case can tell whether ParseMsg wrote them at all.
        QString fields; // "<unchanged>" when the fields text must keep its value
    } cases[] = {
        {"auth", "AuthenMsg" + QString(Sep) + "C" + Sep + "Desk1", 1, "C" + QString(Sep) + "Desk1"},
        {"result", "AuthenResult" + QString(Sep) + "OK", 2, "OK"},
        {"send", "SendTextMsg" + QString(Sep) + "id", 3, "id"},
        {"incoming", "IncomingMsg" + QString(Sep) + "1", 4, "1"},
        {"report", "SMSSendReport" + QString(Sep) + "OK", 5, "OK"},
        {"heart beat, nothing after", "HeartBeatMsg" + QString(Sep), 6, ""},
        {"response", "HeartBeatResponse" + QString(Sep) + "a", 7, "a"},
        {"bare key", "AuthenResult", 0, "<unchanged>"},
        {"key in other case", "authenmsg" + QString(Sep) + "x", 0, "x"},
        {"unknown key keeps fields", "Hello" + QString(Sep) + "a" + Sep + "b", 0,
         "a" + QString(Sep) + "b"},
        {"stops at a terminator", "AuthenResult" + QString(Sep) + "OK" + End + "IncomingMsg", 2,
         "OK"},
        {"terminator before the separator", "AuthenResult" + QString(End) + Sep + "OK", 0,
         "<unchanged>"},
    };
    // Keys match only in their exact case, yet a wrong-case or unknown key still hands back the
    // text after the first Sep; with no Sep, or with an End before it, the fields are left
    // unchanged, and anything after an End is dropped.
    for (const Case &c : cases) {
        QString fields = QStringLiteral("<unchanged>");
        EXPECT_EQ(codec.ParseMsg(c.frame, fields), c.type) << c.name;
        EXPECT_EQ(fields, c.fields) << c.name;
    }
}

TEST(Codec, WireTimeIsInTheCLocale)
{
    // Under the German default locale the month name would be localised; the wire time must stay
    // in the C locale regardless.
    QLocale::setDefault(QLocale(QLocale::German));
    const QDateTime time(QDate(2026, 3, 1), QTime(9, 5, 7));
    EXPECT_EQ(CIPCMsgHandler::FormatWireTime(time), QStringLiteral("March 01, 2026 09:05:07"));
    // Restores the C default so later tests do not run under the German locale.
    QLocale::setDefault(QLocale::c());
}
