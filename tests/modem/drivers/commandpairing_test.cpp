// A modem answers in its own time and says things nobody asked for. If an answer is taken by the
// wrong command, a send is counted twice or not at all, and a send retried while its first copy is
// still on its way reaches the phone twice. These scenarios run the driver against the scripted
// modem and read the timed transcript of the line, the transaction rows and what was handed on.
#include "modemsim/smspdu.h"

#include "support/waituntil.h"
#include "terminalfixture.h"
#include <functional>

using namespace std::chrono_literals;
using vexa::modemsim::TranscriptEntry;
using vexa::test::TerminalTest;
using vexa::test::WaitUntil;

namespace {

// Where in the transcript, from entry `from` on, the first entry from that side holding the text
// is; nothing if none. Positions order the line's traffic even within one millisecond.
std::optional<qsizetype> Passed(const QList<TranscriptEntry> &transcript, bool fromModem,
                                const QByteArray &text, qsizetype from = 0)
{
    for (qsizetype i = from; i < transcript.size(); ++i)
        if (transcript[i].fromModem == fromModem && transcript[i].bytes.contains(text))
            return i;
    return std::nullopt;
}

// Every command the driver wrote, in order (the simulator's record of the line).
QStringList Written(const vexa::modemsim::ModemSimulator &modem)
{
    QStringList out;
    for (const QByteArray &line : modem.CommandLines())
        out << QString::fromLatin1(
            line.left(line.indexOf('=') < 0 ? line.size() : line.indexOf('=')));
    return out;
}

QByteArray Deliver(const QString &sender, const QString &text)
{
    vexa::modemsim::IncomingSms sms;
    sms.sender = sender;
    sms.text = text;
    const QByteArray pdu = vexa::modemsim::SmsPdu::EncodeDeliver(sms, "+4591000000", 1).first();
    return "\r\n+CMT: ," + QByteArray::number(pdu.size() / 2 - 8) + "\r\n" + pdu + "\r\n";
}

class CommandPairingTest : public TerminalTest
{
protected:
    QStringList SentNumbers() const
    {
        QStringList numbers;
        for (const auto &sms : modem.SentMessages())
            numbers << sms.number;
        return numbers;
    }
    std::vector<int> Successes() const
    {
        std::vector<int> out;
        for (const GSM_TRANSACTION &row : Rows())
            out.push_back(row.Success);
        return out;
    }
};

} // namespace

TEST_F(CommandPairingTest, AnswerLateButWithinTheDrainConfirmsTheSendAndHoldsBackTheNext)
{
    Open();
    // The driver waits 1 s, then drains 1 s more: an answer after 1.5 s still confirms.
    modem.SetCommandDelay("AT+CMGS", 1500ms);
    terminal->PutOutBox(Item("first", {"+4511111111", "+4522222222"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));

    EXPECT_EQ(Successes(), (std::vector<int>{1, 1}));
    EXPECT_EQ(SentNumbers(), (QStringList{"+4511111111", "+4522222222"})) << "nothing resent";
    const auto transcript = modem.Transcript();
    const auto firstAnswer = Passed(transcript, true, "+CMGS: ");
    ASSERT_TRUE(firstAnswer);
    const auto secondWrite = Passed(transcript, false, "AT+CMGS=", *firstAnswer);
    ASSERT_TRUE(secondWrite) << modem.TranscriptText().toStdString();
    // The second send waited for the first one's OK, not only for its +CMGS:.
    EXPECT_TRUE(Passed(transcript, true, "OK", *firstAnswer) < secondWrite);
    EXPECT_TRUE(WaitUntil([&] { return sentCount == 2; })) << sentCount; // just after the row
}

TEST_F(CommandPairingTest, AnswerAfterTheDrainLeavesTheSendUnconfirmedNotResentAndNotMisread)
{
    services.timings.replyTimeout = 1s; // the probe waits this long for its answer
    Open();
    modem.SetCommandDelay("AT+CMGS", 2500ms);
    terminal->PutOutBox(Item("late", {"+4533333333", "+4544444444"}));
    // The opening's seven commands, then the send.
    ASSERT_TRUE(WaitUntil([&] { return modem.CommandLines().count() >= 8; }));
    modem.SetCommandDelay("AT+CMGS", 0ms); // only the first answer is late
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2; }));

    // The first went out but its answer came too late to say so: it is not sent again.
    EXPECT_EQ(Successes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(SentNumbers(), (QStringList{"+4533333333", "+4544444444"}));
    EXPECT_TRUE(Logged().filter("unconfirmed").filter("+4533333333").size() == 1);
    // Its late answer was logged and the line probed; the second send took its own answer.
    EXPECT_FALSE(Logged().filter("Late answer to AT+CMGS=").isEmpty());
    EXPECT_EQ(Written(modem).mid(7), (QStringList{"AT+CMGS", "AT+CMGF?", "AT+CMGS"}));
    const auto transcript = modem.Transcript();
    const auto probeAnswer = Passed(transcript, true, "+CMGF: ");
    ASSERT_TRUE(probeAnswer);
    EXPECT_TRUE(Passed(transcript, true, "+CMGS: 0") < probeAnswer);
    EXPECT_TRUE(Passed(transcript, false, "AT+CMGS=", *probeAnswer))
        << modem.TranscriptText().toStdString();
    // Only the confirmed send counts; its count is added just after its row.
    EXPECT_TRUE(WaitUntil([&] { return sentCount >= 1; }));
    EXPECT_EQ(sentCount, 1);
}

TEST_F(CommandPairingTest, LateAnswerToASignalQueryOrADeleteIsNotTakenForTheSendAfterIt)
{
    services.timings.replyTimeout = 200ms; // each waits 200 ms, then drains 200 ms more
    Open();
    struct Case
    {
        QByteArray command;
        std::function<void()> run;
    };
    const Case cases[] = {{"AT+CSQ", [&] { terminal->CheckSignal(); }},
                          {"AT+CMGD", [&] { terminal->DeleteMessages(2); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const size_t rowsBefore = Rows().size();
        const qsizetype lines = modem.Transcript().size();
        modem.SetCommandDelay(c.command, 500ms);
        c.run(); // abandoned after 400 ms; its OK comes at 500 ms
        modem.SetCommandDelay(c.command, 0ms);
        terminal->PutOutBox(Item("after it", {"+4512121212"}));
        ASSERT_TRUE(WaitUntil([&] { return Rows().size() == rowsBefore + 1; }));
        EXPECT_EQ(Rows().back().Success, 1);
        // The send was written only after the probe's own answer, which followed the late one.
        const auto transcript = modem.Transcript();
        const auto probeAnswer = Passed(transcript, true, "+CMGF: ", lines);
        ASSERT_TRUE(probeAnswer) << modem.TranscriptText().toStdString();
        EXPECT_TRUE(Passed(transcript, true, "OK", lines) < probeAnswer);
        EXPECT_TRUE(Passed(transcript, false, "AT+CMGS=", lines) > probeAnswer);
    }
    EXPECT_FALSE(Logged().filter("Late answer to AT+CSQ: OK").isEmpty());
    EXPECT_FALSE(Logged().filter("Late answer to AT+CMGD=1,2: OK").isEmpty());
}

TEST_F(CommandPairingTest, PlainErrorAndEquipmentErrorsEndTheSendsWaitAtOnce)
{
    // A wait of 30 s per send: a refusal that did not end it would outlast the test's deadline.
    services.timings.confirmationWait = 1s;
    services.timings.confirmationWaits = 30;
    Open();
    for (const QByteArray refusal : {"ERROR", "+CME ERROR: 4", "+CMS ERROR: 21"}) {
        SCOPED_TRACE(refusal.toStdString());
        const size_t before = Rows().size();
        modem.SetSendRefusal(refusal, 1);
        terminal->PutOutBox(Item("refused", {"+4555555555"}));
        ASSERT_TRUE(WaitUntil([&] { return Rows().size() == before + 1; }, 5s));
        EXPECT_EQ(Rows().back().Success, 0);
        EXPECT_FALSE(Logged().filter(QString::fromLatin1(refusal)).filter("+4555555555").isEmpty());
    }
}

TEST_F(CommandPairingTest, UnsolicitedLinesAndNoiseAroundASendAreNeitherAnswersNorLost)
{
    Open();
    modem.InterjectBeforePrompt("\r\nRING\r\n\r\n^BOOT:1,0,0\r\n");
    modem.InterjectAfterBody(QByteArray("\0\r\n^RSSI:14\r\n", 13) + Deliver("+4566666666", "hi"));
    terminal->PutOutBox(Item("between", {"+4577777777"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 2 && Posted().size() == 1; }));

    EXPECT_EQ(SentNumbers(), (QStringList{"+4577777777"}));
    const auto rows = Rows();
    const auto sent = std::find_if(rows.begin(), rows.end(), [](const GSM_TRANSACTION &row) {
        return row.TransactionType == 0;
    });
    ASSERT_NE(sent, rows.end());
    EXPECT_EQ(sent->Success, 1);
    EXPECT_EQ(Posted()[0].Sender, "+4566666666");
    EXPECT_EQ(Posted()[0].Message, "hi");
}

TEST_F(CommandPairingTest, ReadKeepsWhatFollowsANulByte)
{
    Open();
    // Before, the read was handed on as a C string: everything after the NUL was lost.
    modem.Emit(QByteArray("\0\x01", 2) + Deliver("+4588888888", "after the noise"));
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 1; }));
    EXPECT_EQ(Posted()[0].Sender, "+4588888888");
    EXPECT_EQ(Posted()[0].Message, "after the noise");
}

TEST_F(CommandPairingTest, SilentDeviceIsNotReportedRunning)
{
    ASSERT_TRUE(modem.Start());
    modem.SetSilent(true);
    ASSERT_EQ(Start(), 0); // the port opened: the terminal stays, not working
    EXPECT_EQ(terminal->IsRunning(), 0);
    EXPECT_EQ(Logged().filter("Modem on COM port 1 lost").size(), 1);
    // It tried "AT", then probed; nothing of the opening sequence was written.
    const auto transcript = modem.Transcript();
    ASSERT_FALSE(transcript.isEmpty());
    EXPECT_TRUE(transcript.front().bytes.startsWith("AT\r"));
    EXPECT_FALSE(Passed(transcript, false, "ATE0"));
}
