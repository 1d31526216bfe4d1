// The scripted modem stands in for modems that misbehave, for the modem drivers' tests now and
// later ones: each mood must do exactly what its call says, on the real pseudo-terminal, or a
// driver test proves nothing. The transcript is what those tests read, so its order and direction
// are checked too.
#include "modemsim/controlcommand.h"
#include "simclient.h"
#include "support/waituntil.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace vexa::modemsim;
using vexa::test::SimClient;
using vexa::test::Visible;
using vexa::test::WaitUntil;

namespace {

// The bytes that passed in one direction, joined.
QByteArray Said(const QList<TranscriptEntry> &transcript, bool fromModem)
{
    QByteArray out;
    for (const TranscriptEntry &entry : transcript)
        if (entry.fromModem == fromModem)
            out += entry.bytes;
    return out;
}

} // namespace

TEST(ScriptedModem, LateAnswersKeepTheirOrderWhileUnsolicitedLinesOvertakeThem)
{
    SimClient client;
    client.Command("ATE0");
    // Only AT+CSQ is delayed. The AT sent after it still answers behind it, while Emit goes out at
    // once.
    client.Modem().SetCommandDelay("at+csq", 300ms); // the prefix ignores case
    client.Send("AT+CSQ\r");
    client.Send("AT\r");
    client.Modem().Emit("\r\n^BOOT:1\r\n");
    // The boot line reaches the terminal first, and the two OKs follow in command order.
    EXPECT_EQ(Visible(client.TakeThrough("OK\r\n\r\nOK\r\n")).toStdString(),
              "<CR><LF>^BOOT:1<CR><LF><CR><LF>+CSQ: 17,99<CR><LF><CR><LF>OK<CR><LF><CR><LF>OK"
              "<CR><LF>");
    const auto transcript = client.Modem().Transcript();
    const auto boot = std::find_if(transcript.begin(), transcript.end(),
                                   [](const auto &e) { return e.bytes.contains("^BOOT"); });
    const auto csq = std::find_if(transcript.begin(), transcript.end(),
                                  [](const auto &e) { return e.bytes.contains("+CSQ:"); });
    ASSERT_NE(csq, transcript.end());
    EXPECT_LT(boot, csq);
    // Transcript entries carry times, so an answer at least 300 ms after the first entry shows the
    // delay was applied.
    EXPECT_GE(csq->at - transcript.front().at, 300ms);
    // TranscriptText marks what the terminal sent with "> " and shows CR as <CR>.
    EXPECT_TRUE(client.Modem().TranscriptText().contains("> AT+CSQ<CR>"));
}

TEST(ScriptedModem, SendsAreRefusedWithTheGivenLineAsManyTimesOrAsLongAsAsked)
{
    SimClient client;
    client.Command("ATE0");
    client.Command("AT+CMGF=1");
    // Trace: "one" is accepted as +CMGS: 0, "two" and "three" are refused, and "four" gets +CMGS:
    // 1, because refused sends take no reference.
    client.Modem().SetSendRefusal("+CME ERROR: 10", 2, 1); // accept one, then refuse two
    client.Command("AT+CMGS=\"+4512345678\"");
    client.Send("one\x1a");
    EXPECT_TRUE(client.TakeThrough("OK\r\n").contains("+CMGS: 0"));
    for (const char *text : {"two", "three"}) {
        client.Command("AT+CMGS=\"+4512345678\"");
        client.Send(QByteArray(text) + "\x1a");
        EXPECT_EQ(Visible(client.TakeThrough("10\r\n")).toStdString(),
                  "<CR><LF>+CME ERROR: 10<CR><LF>");
    }
    client.Command("AT+CMGS=\"+4512345678\"");
    client.Send("four\x1a");
    EXPECT_TRUE(client.TakeThrough("OK\r\n").contains("+CMGS: 1"));

    // This refusal lasts for a span of time instead of a number of sends.
    client.Modem().RefuseSendsFor("ERROR", 300ms);
    client.Command("AT+CMGS=\"+4512345678\"");
    client.Send("five\x1a");
    EXPECT_EQ(Visible(client.TakeThrough("ERROR\r\n")).toStdString(), "<CR><LF>ERROR<CR><LF>");
    // Once the time has passed, sends are taken again.
    const auto refusedUntil = std::chrono::steady_clock::now() + 300ms;
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() >= refusedUntil; }));
    client.Command("AT+CMGS=\"+4512345678\"");
    client.Send("six\x1a");
    EXPECT_TRUE(client.TakeThrough("OK\r\n").contains("+CMGS: 2"));

    const auto sent = client.Modem().SentMessages();
    // Refused sends are recorded too, with the line they were refused with.
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent[1].refusal, "+CME ERROR: 10");
    EXPECT_FALSE(sent[1].accepted);
    EXPECT_EQ(sent[4].refusal, "ERROR");
    EXPECT_TRUE(sent[5].accepted);
}

TEST(ScriptedModem, InterjectionsComeBeforeThePromptAndBetweenTheBodyAndTheAnswer)
{
    SimClient client;
    client.Command("ATE0");
    client.Command("AT+CMGF=1");
    client.Modem().InterjectBeforePrompt("\r\n+CMTI: \"SM\",2\r\n");
    // The explicit length 9 keeps the leading NUL byte, which construction from a C string would
    // stop at.
    client.Modem().InterjectAfterBody(QByteArray("\0\r\nRING\r\n", 9));
    client.Send("AT+CMGS=\"+4512345678\"\r");
    EXPECT_EQ(Visible(client.TakeThrough("> ")).toStdString(),
              "<CR><LF>+CMTI: \"SM\",2<CR><LF><CR><LF>> ");
    client.Send("hi\x1a");
    const QByteArray answer = client.TakeThrough("OK\r\n");
    EXPECT_TRUE(answer.startsWith(QByteArray("\0\r\nRING\r\n", 9)))
        << Visible(answer).toStdString();
    EXPECT_TRUE(answer.contains("+CMGS: 0"));
    // Said once only.
    client.Send("AT+CMGS=\"+4512345678\"\r");
    // The second prompt comes plain, so each interjection is spent after one use.
    EXPECT_EQ(Visible(client.TakeThrough("> ")).toStdString(), "<CR><LF>> ");
}

TEST(ScriptedModem, RoutedMessagesCanStayOnTheSimAndMessagesCanBeStoredQuietly)
{
    SimClient client;
    client.Command("ATE0");
    client.Command("AT+CNMI=2,2,0,0,0");
    // With routed copies stored, a message sent as +CMT also stays on the SIM, at index 1.
    client.Modem().SetStoreRoutedCopies(true);
    ASSERT_TRUE(client.Modem().InjectSms({"+4587654321", "routed", Coding::Gsm7, {}, false}));
    client.TakeThrough("+CMT: ");
    EXPECT_EQ(client.Modem().StoredCount(), 1);
    // StoreSms returns the index it used: 2, after the routed copy at 1.
    EXPECT_EQ(client.Modem().StoreSms({"+4511111111", "quiet", Coding::Gsm7, {}, false}), 2);
    // Status 0 lists unread messages, and the quietly stored one is unread.
    EXPECT_TRUE(client.Command("AT+CMGL=0").contains("+CMGL: 2,0,,"));
}

TEST(ScriptedModem, UnpluggedDeviceHangsUpAndComesBackBehindTheSameLink)
{
    vexa::test::TempDataFolder data;
    ModemOptions options;
    // The link lives in the temporary data folder, so it is removed with the folder.
    options.linkPath = data.File("usb-modem-link");
    ModemSimulator modem(options);
    ASSERT_TRUE(modem.Start());
    // With linkPath set, DevicePath reports the link rather than the pseudo-terminal behind it.
    EXPECT_EQ(modem.DevicePath(), options.linkPath);
    data.WriteFile("EIM.ini", "[SerialPorts]\nCOM1=" + options.linkPath.toUtf8() + "\n");
    vexa::platform::CSerialComm port;
    ASSERT_TRUE(port.Open(1, 0, 0, 0, 0, true, 1));
    port.SendData("ATE0\r", 5);
    // One recorded command line proves the port reached the modem before it is unplugged.
    ASSERT_TRUE(WaitUntil([&] { return modem.CommandLines().size() == 1; }));
    modem.StoreSms({"+4511111111", "kept", Coding::Gsm7, {}, false});

    modem.Unplug();
    EXPECT_FALSE(modem.IsPlugged());
    EXPECT_FALSE(QFile::exists(options.linkPath));
    char buffer[64];
    // A negative ReadData is how the port shows the hang-up.
    EXPECT_TRUE(WaitUntil([&] { return port.ReadData(buffer, sizeof buffer) < 0; }))
        << "the terminal side sees the device gone";
    port.Close();
    // Opening fails while the link is gone, as it does for an unplugged device.
    EXPECT_FALSE(port.Open(1, 0, 0, 0, 0, true, 1));

    ASSERT_TRUE(modem.Replug());
    // A new pseudo-terminal (the system may give it the old one's number, as it reuses ttyUSB0).
    EXPECT_TRUE(QFileInfo(options.linkPath).isSymLink());
    ASSERT_TRUE(port.Open(1, 0, 0, 0, 0, true, 1));
    // Just switched on: the echo is back; the SIM still holds its message.
    port.SendData("AT+CPMS?\r", 9);
    QByteArray answer;
    ASSERT_TRUE(WaitUntil([&] {
        const int n = port.ReadData(buffer, sizeof buffer);
        if (n > 0)
            answer.append(buffer, n);
        return answer.endsWith("OK\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("AT+CPMS?\r")) << Visible(answer).toStdString();
    // The SIM kept its message across the unplug: 1 stored of 30.
    EXPECT_TRUE(answer.contains("+CPMS: \"SM\",1,30")) << Visible(answer).toStdString();
}

TEST(ScriptedModem, ChattersItsStatusLinesInTurnBetweenAnswers)
{
    SimClient client;
    client.Command("ATE0");
    // Every 20 ms the next line of the list goes out, cycling through it.
    client.Modem().SetChatter(20ms, {"^RSSI:14", "^MODE:5,4"});
    // Every answer comes whole, whatever falls between the answers.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(client.Command("AT+CSQ").contains("\r\n+CSQ: 17,99\r\n\r\nOK\r\n"));
    // Waiting for two ^MODE lines makes sure at least two full cycles, four reports, are in the
    // transcript.
    client.TakeThrough("^MODE:5,4\r\n");
    client.TakeThrough("^MODE:5,4\r\n");
    QByteArray said;
    for (const TranscriptEntry &entry : client.Modem().Transcript())
        if (entry.fromModem)
            said += entry.bytes;
    QList<QByteArray> reports;
    for (const QByteArray &line : said.split('\n'))
        if (line.startsWith('^'))
            reports << line;
    ASSERT_GE(reports.size(), 4) << Visible(said).toStdString();
    // Even indices must be ^RSSI and odd ones ^MODE, so the lines keep their turn. Lines split on
    // LF keep their trailing CR.
    for (qsizetype i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i], i % 2 ? "^MODE:5,4\r" : "^RSSI:14\r") << i;
    EXPECT_TRUE(said.contains("\r\n^RSSI:14\r\n")) << "framed as the modem's own reports";

    // The control command starts the default lines and stops them.
    EXPECT_EQ(ControlCommand::Execute(client.Modem(), "chatter 20"), "OK");
    // "chatter 20" uses the default lines, among them one starting ^BOOT:.
    client.TakeThrough("^BOOT:");
    EXPECT_EQ(ControlCommand::Execute(client.Modem(), "chatter off"), "OK");
    // An interval that is not a number is rejected.
    EXPECT_TRUE(ControlCommand::Execute(client.Modem(), "chatter soon").startsWith("ERROR: "));
}
