// A modem in text mode prints a message's text as plain characters after its header, so a text
// can hold any line a modem prints: "+CMT: ...", "+CMGS: 5", "OK". Read line by line, such a text
// forged messages, confirmed sends falsely or cut listed texts. The header's length (AT+CSDH=1)
// says exactly how much is text; these cases check it is taken whole, in any chunks.
#include "modem/textmodereplies.h"
#include "modem/wcgsmdecoder.h"
#include "splitstream.h"

#include <gtest/gtest.h>

using namespace vexa::modem;

namespace {

// A response as "kind:sender|text" or "kind:line".
QString Shown(const ModemResponse &response)
{
    // These names are indexed by kind, so they must stay in the same order as ModemResponse's kind
    // values.
    static const char *kinds[] = {"empty", "listed", "received", "readback", "status", "prompt"};
    const QString kind = kinds[response.kind];
    // Message kinds show sender and text, marked "(kept)" when deliver is false, e.g.
    // "listed(kept):+4533333333|OK!!"; every other kind shows its raw line.
    if (response.kind == ModemResponse::Listed || response.kind == ModemResponse::Received
        || response.kind == ModemResponse::ReadBack)
        return QString("%1%2:%3|%4")
            .arg(kind, response.deliver ? "" : "(kept)", response.sender, response.text);
    return kind + ":" + response.line;
}

// Every response taken, one after the other.
QStringList TakeAll(QString stream)
{
    QStringList taken;
    // Each response is removed by its consumed count; whatever no response takes is shown after
    // "left:", so a message that has not fully arrived appears as unconsumed text.
    while (const auto response = TakeTextResponse(stream)) {
        taken << Shown(*response);
        stream.remove(0, response->consumed);
    }
    if (!stream.isEmpty())
        taken << "left:" + stream;
    return taken;
}

// The headers end with a comma so each case can append the text length that AT+CSDH=1 adds;
// Cmgl2's sender has no plus and stays that way in the results.
const QString Cmt
    = "+CMT: \"+4587654321\",,\"24/05/01,10:00:00+08\",145,4,0,0,\"+4591000000\",145,";
const QString Cmgl1 = "+CMGL: 1,\"REC UNREAD\",\"+4511111111\",,\"24/05/01,10:00:00+08\",145,";
const QString Cmgl2 = "+CMGL: 2,\"REC UNREAD\",\"4522222222\",,\"24/05/01,10:01:00+08\",129,";

} // namespace

TEST(TextModeReplies, MessageTextsAreTakenWholeByTheirLength)
{
    struct Case
    {
        const char *name;
        QString stream;
        QStringList expected;
    };
    // The length counts the text's inner line breaks but not the final one, e.g. 33 is "meet me"
    // (7) + CRLF (2) + the 24-character forged header. Likewise 31 covers "+CMGS: 5", "OK" and the
    // +CLIP line, which leaves "+CMGS: 9" as a status.
    const Case cases[] = {
        {"a routed message of one line",
         "\r\n" + Cmt + "5\r\nHello\r\n",
         {"empty:", "received:+4587654321|Hello"}},
        {"an empty line between the header and the text",
         Cmt + "5\r\n\r\nHello\r\n",
         {"received:+4587654321|Hello"}},
        {"a second line that reads as a new-message header is part of the text",
         Cmt + "33\r\nmeet me\r\n+CMT: \"+4500000000\",,\"x\"\r\n",
         {"received:+4587654321|meet me\r\n+CMT: \"+4500000000\",,\"x\""}},
        {"lines that read as a confirmation and a caller are part of the text",
         Cmt + "31\r\n+CMGS: 5\r\nOK\r\n+CLIP: \"1234\",129\r\n+CMGS: 9\r\n",
         {"received:+4587654321|+CMGS: 5\r\nOK\r\n+CLIP: \"1234\",129", "status:+CMGS: 9"}},
        {"an incomplete text waits", Cmt + "5\r\nHel", {"left:" + Cmt + "5\r\nHel"}},
        {"an incomplete text after an empty line waits",
         Cmt + "5\r\n\r\nHello",
         {"left:" + Cmt + "5\r\n\r\nHello"}},
        {"two unread listed, one holding a listing header, then the final result",
         Cmgl1 + "19\r\nfirst\r\n+CMGL: 9,\"x\"\r\n" + Cmgl2 + "6\r\nsecond\r\n\r\nOK\r\n",
         {"listed:+4511111111|first\r\n+CMGL: 9,\"x\"", "listed:4522222222|second",
          "empty:", "status:OK"}},
        {"a listed message read before is consumed whole, not delivered",
         "+CMGL: 3,\"REC READ\",\"+4533333333\",,\"24/05/01,10:00:00+08\",145,4\r\nOK!!\r\n",
         {"listed(kept):+4533333333|OK!!"}},
        {"without the header's length a routed text is one line",
         "+CMT: \"+4587654321\",,\"24/05/01,10:00:00+08\"\r\nHi\r\nthere\r\n",
         {"received:+4587654321|Hi", "status:there"}},
        {"without the length a listed text runs to the listing's end",
         "+CMGL: 1,\"REC UNREAD\",\"+451\",,\"24/05/01\"\r\na\r\nb\r\n\r\nOK\r\n",
         {"listed:+451|a\r\nb", "empty:", "status:OK"}},
        {"a read message by its length",
         "+CMGR: \"REC "
         "UNREAD\",\"+451\",,\"24/05/01\",145,4,0,0,\"+45\",145,5\r\nOK\r\nx\r\n\r\nOK\r\n",
         {"readback:+451|OK\r\nx", "empty:", "status:OK"}},
        {"without the length a read text that says OK runs to the read's end",
         "+CMGR: \"REC READ\",\"+451\",,\"24/05/01\"\r\nOK\r\n\r\nOK\r\n",
         {"readback:+451|OK", "empty:", "status:OK"}},
        {"without the length a read text of two lines, the second ERROR, stays whole",
         "+CMGR: \"REC UNREAD\",\"+451\",,\"24/05/01\"\r\nsent?\r\nERROR\r\n\r\nOK\r\n",
         {"readback:+451|sent?\r\nERROR", "empty:", "status:OK"}},
        {"a read answer that has not ended waits",
         "+CMGR: \"REC UNREAD\",\"+451\",,\"24/05/01\"\r\nOK\r\n",
         {"left:+CMGR: \"REC UNREAD\",\"+451\",,\"24/05/01\"\r\nOK\r\n"}},
        {"without the length a listed text that says OK is text",
         "+CMGL: 1,\"REC UNREAD\",\"+451\",,\"24/05/01\"\r\nOK\r\n\r\nOK\r\n",
         {"listed:+451|OK", "empty:", "status:OK"}},
        {"an alphanumeric sender",
         Cmt.left(6) + "\"ACME\",,\"24/05/01\",208,4,0,0,\"+45\",145,2\r\nhi\r\n",
         {"received:ACME|hi"}},
        {"a header without its closing quote is a line",
         "+CMT: \"+4512\r\nhi\r\n",
         {"status:+CMT: \"+4512", "status:hi"}},
        {"the send prompt ends no line", "\r\n> ", {"empty:", "prompt:"}},
        {"a refusal in place of the prompt",
         "\r\n+CMS ERROR: 304\r\n",
         {"empty:", "status:+CMS ERROR: 304"}},
    };
    for (const Case &c : cases) {
        // The trace names the failing case, since every case runs in one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TakeAll(c.stream), c.expected);
    }
    // A modem that keeps new messages until they are recorded holds a read one only when it was
    // read but not recorded: its listing hands that one on.
    const QString readListed
        = "+CMGL: 3,\"REC READ\",\"+4533333333\",,\"24/05/01,10:00:00+08\",145,4\r\nOK!!\r\n";
    // Both settings are checked because a REC READ listing is delivered only when the modem keeps
    // messages until they are recorded.
    for (const bool keeps : {false, true}) {
        const auto listed = TakeTextResponse(readListed, keeps);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->deliver, keeps);
        EXPECT_EQ(listed->text, "OK!!");
    }
}

TEST(TextModeReplies, SplitAtEveryOffsetGivesTheSameResponses)
{
    // The routed length 21 skips the empty line after the header and covers "second line:" (12), a
    // CRLF and "+CMT: x" (7); Cmgl1's 12 covers "line", a CRLF and "+CMGL:".
    const QString stream = "\r\n> \r\n+CMGS: 7\r\n\r\nOK\r\n" + Cmt
                           + "21\r\n\r\nsecond line:\r\n+CMT: x\r\n" + Cmgl1
                           + "12\r\nline\r\n+CMGL:\r\n" + Cmgl2 + "2\r\nok\r\n\r\nOK\r\n";
    const QStringList whole = TakeAll(stream);
    // The whole stream must be fully taken, or comparing cuts against it would prove nothing.
    ASSERT_TRUE(whole.filter("left:").isEmpty());
    // The cut runs up to and including the full size. A parser that takes a response from a
    // truncated prefix, such as a routed text cut short, would give a list that differs from the
    // whole one.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        QString buffer = stream.left(cut);
        QStringList taken;
        while (const auto response = TakeTextResponse(buffer)) {
            // Each response taken is shown by parsing its consumed slice on its own, which must
            // give that same single response.
            taken << TakeAll(buffer.left(response->consumed)).first();
            buffer.remove(0, response->consumed);
        }
        buffer += stream.mid(cut);
        taken << TakeAll(buffer);
        EXPECT_EQ(taken, whole) << "cut at " << cut;
    }
}

// A modem that reports its state several times a second may print a report between a message's
// header and its text, or after the text: the report is neither the text nor part of it.
TEST(TextModeReplies, VendorReportsAroundAMessagesTextAreNotItsText)
{
    // The report has a line break on both sides, as a modem prints it between other lines.
    const QString rssi = "\r\n^RSSI:14\r\n";
    const struct
    {
        const char *what;
        // The report is not counted in the length: in the first case "5" still covers just
        // "Hello", while with 8 the report's own characters are the text.
        QString stream;
        QStringList expected;
    } cases[] = {
        {"between a routed header and its text",
         Cmt + "5" + rssi + "Hello\r\n",
         {"received:+4587654321|Hello"}},
        {"a text that reads like a report, by its length",
         Cmt + "8\r\n^RSSI:14\r\n",
         {"received:+4587654321|^RSSI:14"}},
        {"a text that starts like a report, by its length",
         Cmt + "13\r\n^RSSI:14\r\nabc\r\n",
         {"received:+4587654321|^RSSI:14\r\nabc"}},
        {"a report before a text that has not all come holds it back",
         Cmt + "5" + rssi + "Hel",
         {"left:" + Cmt + "5" + rssi + "Hel"}},
        {"between listed messages and before the listing's end",
         Cmgl1 + "5\r\nfirst" + rssi + Cmgl2 + "6\r\nsecond\r\n" + rssi + "\r\nOK\r\n",
         {"listed:+4511111111|first", "status:^RSSI:14", "listed:4522222222|second",
          "empty:", "status:^RSSI:14", "empty:", "status:OK"}},
        {"without lengths: before a routed text",
         "+CMT: \"+451\",,\"24/05/01\"" + rssi + "Hi\r\n",
         {"received:+451|Hi"}},
        {"without lengths: around listed texts",
         "+CMGL: 1,\"REC UNREAD\",\"+451\",,\"24/05/01\"" + rssi + "a\r\nb" + rssi
             + "+CMGL: 2,\"REC UNREAD\",\"+452\",,\"24/05/01\"\r\nc" + rssi + "\r\nOK\r\n",
         {"listed:+451|a\r\nb", "listed:+452|c", "empty:", "status:OK"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TakeAll(c.stream).join(" | ").toStdString(),
                  c.expected.join(" | ").toStdString());
    }
    // Split at every offset, each gives what it gave whole.
    const QString stream = cases[0].stream + cases[4].stream + cases[6].stream;
    // Wrapping TakeTextResponse in a one-argument lambda uses its default for whether messages are
    // kept, and the buffer converts to QStringView.
    const auto take = [](QStringView rest) { return TakeTextResponse(rest); };
    // A cut at the full size puts everything in the first part; comparing that with TakeAll shows
    // the helper and the direct loop agree. So the loop below stops short of the full size.
    const QString whole = vexa::test::TakenInTwoParts(stream, stream.size(), take, Shown);
    EXPECT_EQ(whole, TakeAll(stream).join(" | "));
    for (qsizetype cut = 0; cut < stream.size(); ++cut)
        EXPECT_EQ(vexa::test::TakenInTwoParts(stream, cut, take, Shown).toStdString(),
                  whole.toStdString())
            << "cut at " << cut;
}

TEST(TextModeReplies, PlusGoesOnlyBeforeAllDigitSenders)
{
    struct Case
    {
        const char *sender;
        const char *flag0, *flag1;
    };
    // With the flag set, only an all-digit sender gains a plus; one that already has it, an
    // alphanumeric one and an empty one stay as they are.
    const Case cases[] = {
        {"4587654321", "4587654321", "+4587654321"},
        {"+4587654321", "+4587654321", "+4587654321"},
        {"ACME", "ACME", "ACME"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReceivedSender(c.sender, false), c.flag0) << c.sender;
        EXPECT_EQ(ReceivedSender(c.sender, true), c.flag1) << c.sender;
    }
}

TEST(TextModeReplies, SendsThatWouldEndTheMessageEarlyAreRefused)
{
    struct Case
    {
        QString text, number;
        int coding;
        bool refused;
    };
    // A line break is allowed in the text but not in the number. Numbers of 2 and 21 digits fall
    // outside the accepted length. Ctrl-Z (0x1A) and ESC (0x1B) are refused, as is U+011A because
    // its low byte is 0x1A. Codings 1 and 2 cannot be sent this way.
    const Case cases[] = {
        {"Hello", "+4587654321", 0, false},
        {"Two\r\nlines, Grüße", "4587654321", 0, false},
        {"Hello", "+45876\r54321", 0, true},          // a CR would end the command line
        {"Hello", "AT+CMGD=1,4", 0, true},            // not a number
        {"Hello", "12", 0, true},                     // too short
        {"Hello", "+123456789012345678901", 0, true}, // too long
        {"stop\x1a"
         "AT+CMGD=1,4\r",
         "+4587654321", 0, true}, // Ctrl-Z ends the SMS
        {"esc\x1b", "+4587654321", 0, true},
        {QString("low byte ") + QChar(0x011A), "+4587654321", 0, true}, // its low byte is Ctrl-Z
        {QString("euro ") + QChar(0x20AC), "+4587654321", 0, true},
        {"data", "+4587654321", 1, true},
        {"unicode", "+4587654321", 2, true},
        {QString::fromUtf8("ã, a Latin-1 letter the GSM alphabet lacks"), "+4587654321", 0, true},
    };
    // A non-empty refusal text means the send is refused.
    for (const Case &c : cases)
        EXPECT_EQ(!TextSendRefusal(c.text, c.number, c.coding).isEmpty(), c.refused)
            << c.text.toStdString() << " to " << c.number.toStdString();
    // In IRA, the set every modem has, only 7-bit characters can be written.
    EXPECT_TRUE(TextSendRefusal("Hello", "+4587654321", 0, IraSet).isEmpty());
    // The refusal names the character, its code point and the modem's character set.
    EXPECT_EQ(TextSendRefusal(QString::fromUtf8("Grüße"), "+4587654321", 0, IraSet),
              QString::fromUtf8("the text holds \"ü\" (U+00FC), which the modem's character set "
                                "\"IRA\" lacks"));
}

TEST(TextModeReplies, HeaderReadersRecogniseOnlyTheirHeaders)
{
    QString sender;
    // A recognised header returns 0 and fills the sender. The PDU-mode shapes, which have a length
    // instead of a quoted sender, return 1, and so does a REC READ listing.
    EXPECT_EQ(CWcGSMDecoder::OnNewMessage("+CMT: \"+4512\",,\"24/05/01\"", sender), 0);
    EXPECT_EQ(sender, "+4512");
    EXPECT_EQ(CWcGSMDecoder::OnNewMessage("+CMT: ,24", sender), 1);
    EXPECT_EQ(CWcGSMDecoder::OnListedMessage("+CMGL: 1,\"REC UNREAD\",\"ACME\",,\"x\"", sender), 0);
    EXPECT_EQ(sender, "ACME");
    EXPECT_EQ(CWcGSMDecoder::OnListedMessage("+CMGL: 1,\"REC READ\",\"ACME\",,\"x\"", sender), 1);
    EXPECT_EQ(CWcGSMDecoder::OnListedMessage("+CMGL: 1,0,,24", sender), 1);
}
