// The decoder is the only reader of what the modem says: it must hand every received SMS and call
// to the inbox exactly once, give the command waiting its own answer, and act on nothing else,
// whatever noise the modem prints in between.
#include "modem/iwow3800gsmdecoder.h"
#include "modem/wcpdugsmdecoder.h"
#include "modemsim/smspdu.h"

#include <gtest/gtest.h>

namespace {

struct RecordingOwner : IDecoderOwner
{
    void PutInBox(const SMS_RCV_ITEM &item) override { inbox.push_back(item); }
    void HangUp() override { ++hangUps; }
    void OnStoredMessage(const vexa::modem::StoredMessage &message) override
    {
        stored.push_back(message);
    }
    std::vector<SMS_RCV_ITEM> inbox;
    std::vector<vexa::modem::StoredMessage> stored;
    int hangUps = 0;
};

class DecoderTest : public ::testing::Test
{
protected:
    DecoderTest()
    {
        services.routeAgent = [](const QString &text) { return text.startsWith("sales") ? 7 : -1; };
        services.replyToCaller = [this](const QString &number) { replies << number; };
    }
    // Feeds the bytes and decodes every complete response, as a read of the port does.
    static void Feed(CWcPDUGSMDecoder &decoder, const QByteArray &bytes)
    {
        decoder.AppendData(bytes.constData(), int(bytes.size()));
        while (decoder.Decode()) {
        }
    }
    static QByteArray DeliverPdu(const QString &sender, const QString &text)
    {
        vexa::modemsim::IncomingSms sms;
        sms.sender = sender;
        sms.text = text;
        return vexa::modemsim::SmsPdu::EncodeDeliver(sms, "+4591000000", 1).first();
    }

    GSMTerminalServices services;
    RecordingOwner owner;
    QStringList replies;
};

} // namespace

TEST_F(DecoderTest, TheWaitingCommandGetsItsOwnAnswerAndNoiseOrNoticesAreNotTakenForIt)
{
    using vexa::modem::AtResult;
    using vexa::modem::FinalResult;
    CWcPDUGSMDecoder decoder(services);
    // A line whose modem says, to each command written, what the next script entry holds.
    QList<QByteArray> script;
    vexa::modem::CAtChannel channel({[&](const QByteArray &) {
                                         if (!script.isEmpty())
                                             Feed(decoder, script.takeFirst());
                                         return true;
                                     },
                                     {},
                                     {}});
    ASSERT_EQ(decoder.Init(&owner, &channel), 0);
    const auto send = [&](const QByteArray &answer) {
        script = {answer};
        return channel.Exchange("AT+CMGS=17\r", std::chrono::milliseconds(50),
                                std::chrono::milliseconds(0), nullptr, false);
    };

    static const char noisy[] = "\r\n> \0\r\n+CMTI: \"SM\",3\r\n^BOOT:1,0\r\nRING\r\n"
                                "+CMGS: 12\r\n\r\nOK\r\n";
    AtResult result = send(QByteArray(noisy, sizeof noisy - 1));
    EXPECT_TRUE(result.IsOk());
    EXPECT_EQ(result.lines, QStringList{"+CMGS: 12"});
    EXPECT_EQ(owner.stored, (std::vector<vexa::modem::StoredMessage>{{"SM", 3}}));
    EXPECT_TRUE(owner.inbox.empty());

    struct Refusal
    {
        QByteArray answer;
        FinalResult final;
    };
    for (const Refusal &r : {Refusal{"\r\n+CMS ERROR: 500\r\n", {FinalResult::CmsError, 500}},
                             Refusal{"\r\n+CME ERROR: 10\r\n", {FinalResult::CmeError, 10}},
                             Refusal{"\r\nERROR\r\n", {FinalResult::Error, 0}}}) {
        result = send(r.answer);
        EXPECT_EQ(result.outcome, AtResult::Answered);
        EXPECT_EQ(result.final, r.final) << r.answer.toStdString();
    }

    // An answer that never comes: the command is abandoned, and the one after it is written only
    // once the probe's own answer has come behind the late one.
    result = send({});
    EXPECT_EQ(result.outcome, AtResult::NoAnswer);
    script
        = {"\r\n+CMGS: 13\r\n\r\nOK\r\n\r\n+CMGF: 0\r\n\r\nOK\r\n", "\r\n+CMGS: 14\r\n\r\nOK\r\n"};
    result = channel.Exchange("AT+CMGS=17\r", std::chrono::milliseconds(50),
                              std::chrono::milliseconds(0), nullptr, false);
    EXPECT_TRUE(result.IsOk());
    EXPECT_EQ(result.lines, QStringList{"+CMGS: 14"});

    decoder.Reset(); // answers go nowhere now
    Feed(decoder, "+CMGS: 15\r\n\r\nOK\r\n");
}

TEST_F(DecoderTest, ReceivedMessagesReachTheInboxOnceWithTheirAgent)
{
    CWcPDUGSMDecoder decoder(services);
    ASSERT_EQ(decoder.Init(&owner), 0);
    const QByteArray first = DeliverPdu("+4512345678", "sales please call");
    const QByteArray second = DeliverPdu("+4587654321", "hello");

    // The header arrives before its PDU line: nothing is delivered until the line is complete.
    Feed(decoder, "\r\n+CMT: ,24\r\n" + first.left(10));
    EXPECT_TRUE(owner.inbox.empty());
    Feed(decoder, first.mid(10) + "\r\n+CSQ: 17,99\r\n");
    ASSERT_EQ(owner.inbox.size(), 1u);
    EXPECT_EQ(owner.inbox[0].Sender, "+4512345678");
    EXPECT_EQ(owner.inbox[0].Message, "sales please call");
    EXPECT_EQ(owner.inbox[0].AgentID, 7);
    EXPECT_EQ(decoder.GetSignal(), 17);

    Feed(decoder,
         "+CMGL: 1,0,,24\r\n" + first + "\r\n+CMGL: 2,0,,24\r\n" + second + "\r\n\r\nOK\r\n");
    ASSERT_EQ(owner.inbox.size(), 3u);
    EXPECT_EQ(owner.inbox[2].Sender, "+4587654321");
    EXPECT_EQ(owner.inbox[2].AgentID, -1);
}

TEST_F(DecoderTest, IncomingCallHangsUpRecordsAndRepliesUnlessTheFamilyIgnoresCalls)
{
    CWcPDUGSMDecoder decoder(services);
    ASSERT_EQ(decoder.Init(&owner), 0);
    Feed(decoder, "RING\r\n+CLIP: \"\",128\r\n+CLIP: \"+4512345678\",145\r\n+CLIP: \"123\r\n");
    EXPECT_EQ(owner.hangUps, 2);
    ASSERT_EQ(owner.inbox.size(), 2u);
    EXPECT_EQ(owner.inbox[0].Message, "Incoming call from ");
    EXPECT_EQ(owner.inbox[0].Sender, "Incoming Call");
    EXPECT_EQ(owner.inbox[0].AgentID, -1);
    EXPECT_EQ(owner.inbox[1].Message, "Incoming call from +4512345678");
    EXPECT_EQ(replies, (QStringList{"", "+4512345678"}));

    RecordingOwner other;
    DecoderVariant noCalls;
    noCalls.answersCalls = false;
    CWcPDUGSMDecoder quiet(services, noCalls);
    quiet.Init(&other);
    Feed(quiet, "+CLIP: \"+4512345678\",145\r\n");
    EXPECT_EQ(other.hangUps, 0);
    EXPECT_TRUE(other.inbox.empty());
}

TEST_F(DecoderTest, TheIWowDecoderLogsEachPdusTypeAndSenderDigits)
{
    QStringList logged;
    services.log = [&logged](int, const QString &text) { logged << text; };
    CIWow3800GSMDecoder decoder(services);
    ASSERT_EQ(decoder.Init(&owner, nullptr, "iWOW"), 0);
    vexa::modemsim::IncomingSms sms;
    sms.sender = "+4512345678";
    sms.text = QString(200, 'x');
    sms.concatenated = true;
    const QByteArray part = vexa::modemsim::SmsPdu::EncodeDeliver(sms, "+4591000000", 9).first();
    // The iWOW layout: an empty line between the header and the PDU.
    Feed(decoder, "\r\n+CMT: ,159\r\n\r\n" + part + "\r\n");
    Feed(decoder, "\r\n+CMT: ,24\r\n\r\n" + DeliverPdu("+4587654321", "plain") + "\r\n");
    ASSERT_EQ(owner.inbox.size(), 2u);
    EXPECT_EQ(owner.inbox[1].Message, "plain");
    EXPECT_EQ(logged.filter("Received Concat Msg, PDU Type: 68").size(), 1);
    EXPECT_EQ(logged.filter("Received Normal Msg, PDU Type: 4").size(), 1);
    EXPECT_EQ(logged.filter("Unpacking PDU: 5421436587").size(), 1);
    EXPECT_EQ(logged.filter("Unpacking PDU: 5478563412").size(), 1);
}

// A read often brings several replies at once (a listing, a signal reading, a new message). They
// are all taken in the one call that follows the read: one reply per call left the rest waiting
// for the next read, and a send's confirmation up to a poll period late.
TEST_F(DecoderTest, OneCallTakesEveryCompleteResponseOfARead)
{
    CWcPDUGSMDecoder decoder(services);
    ASSERT_EQ(decoder.Init(&owner), 0);
    const QByteArray first = DeliverPdu("+4512345678", "first");
    const QByteArray second = DeliverPdu("+4587654321", "second");
    const QByteArray third = DeliverPdu("+4511112222", "third");
    const QByteArray read = "+CMGL: 1,0,,24\r\n" + first + "\r\n+CMGL: 2,0,,24\r\n" + second
                            + "\r\n\r\nOK\r\n+CSQ: 21,0\r\n\r\n+CMT: ,24\r\n" + third.left(8);
    decoder.AppendData(read.constData(), int(read.size()));
    EXPECT_GT(decoder.Decode(), 0);
    ASSERT_EQ(owner.inbox.size(), 2u);
    EXPECT_EQ(owner.inbox[1].Message, "second");
    EXPECT_EQ(decoder.GetSignal(), 21);
    // The message whose PDU line is not complete holds; nothing else is left to take.
    EXPECT_EQ(decoder.Decode(), 0);

    const QByteArray rest = third.mid(8) + "\r\n";
    decoder.AppendData(rest.constData(), int(rest.size()));
    EXPECT_GT(decoder.Decode(), 0);
    ASSERT_EQ(owner.inbox.size(), 3u);
    EXPECT_EQ(owner.inbox[2].Message, "third");
}
