// Drivers must be tested against a modem that goes quiet, answers late or refuses to send, and
// a person must be able to drive the simulator from a shell: the moods are checked through the
// pseudo-terminal, the control commands in-process and through the vexa-modemsim program.
#include "modemsim/controlcommand.h"
#include "simclient.h"
#include "support/waituntil.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace vexa::modemsim;
using vexa::test::SimClient;
using vexa::test::Visible;

TEST(ModemSimulator, SilentModemHearsAndSaysNothing)
{
    SimClient client;
    // Echo is still on for this first command, so the reply begins with the command itself.
    EXPECT_EQ(client.Command("ATE0"), "ATE0\r\r\nOK\r\n");
    client.Modem().SetSilent(true);
    // ReceivedBytes counts what the modem took in. Waiting for ten more bytes, the length of
    // "AT+CMGF=1\r", proves the silent modem heard the whole line before silence is lifted.
    const qint64 before = client.Modem().ReceivedBytes();
    client.Send("AT+CMGF=1\r");
    ASSERT_TRUE(
        vexa::test::WaitUntil([&] { return client.Modem().ReceivedBytes() >= before + 10; }));
    client.Modem().InjectCall("+4587654321"); // no RING either
    client.Modem().SetSilent(false);
    // The mode is still 0, so the AT+CMGF=1 heard while silent was never carried out.
    EXPECT_EQ(client.Command("AT+CMGF?"),
              "\r\n+CMGF: 0\r\n\r\nOK\r\n"); // the silent command was lost
}

TEST(ModemSimulator, SlowModemAnswersNoEarlierThanItsDelay)
{
    SimClient client;
    client.Command("ATE0");
    client.Modem().SetReplyDelay(std::chrono::milliseconds(300));
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Command("AT+CSQ"), "\r\n+CSQ: 17,99\r\n\r\nOK\r\n");
    // The clock starts just before the command, so the whole round trip must take at least the
    // delay.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
}

TEST(ControlCommand, InjectsReportsAndRejectsBadInput)
{
    SimClient client;
    client.Command("ATE0");
    client.Command("AT+CMGF=1");
    client.Command("AT+CNMI=2,2,0,0,0");
    // Runs one control line in-process against the client's modem and returns its reply as a
    // std::string for comparison.
    const auto run = [&](const char *line) {
        return ControlCommand::Execute(client.Modem(), QString::fromUtf8(line)).toStdString();
    };
    EXPECT_EQ(run("sms from=+4587654321 time=2026-12-12T10:30:00Z text=Hi  there, you"), "OK");
    // In text mode with CNMI 2,2 the message is routed straight to the terminal as +CMT. The Z
    // time shows as +00, and the text after text= keeps its double space and comma.
    EXPECT_EQ(
        Visible(client.TakeThrough("you\r\n")).toStdString(),
        "<CR><LF>+CMT: \"+4587654321\",,\"26/12/12,10:30:00+00\"<CR><LF>Hi  there, you<CR><LF>");
    // A bare "refuse" makes the next send fail with CMS error 500, which the sent listing shows as
    // refused=500.
    EXPECT_EQ(run("refuse"), "OK");
    client.Command("AT+CMGS=\"+4512345678\"");
    client.Send("No\x1a");
    client.TakeThrough("500\r\n");
    EXPECT_EQ(run("refuse off"), "OK");
    client.Command("AT+CMGS=\"+4512345678\"");
    // The CR inside this body is recorded as a line break and listed as \n in the sent report.
    client.Send("Yes\r2\x1a");
    client.TakeThrough("OK\r\n");
    EXPECT_EQ(run("sent"), "1 to=+4512345678 mode=text coding=gsm7 refused=500 text=No\n"
                           "2 to=+4512345678 mode=text coding=gsm7 mr=0 text=Yes\\n2\nOK");
    // With default options, fill stores 30 messages, the capacity CPMS reports.
    EXPECT_EQ(run("fill"), "OK stored 30");
    EXPECT_EQ(run("status"), "OK stored=30 waiting=0 sent=2");

    // Each bad line must get a reply beginning "ERROR: "; rfind at position 0 tests for that
    // prefix.
    for (const char *bad : {"sms from=+45 coding=utf9 text=x", "sms text=x", "sms from=+45",
                            "sms from=+45 time=yesterday text=x", "call", "delay soon",
                            "refuse never", "silent maybe", "dance"})
        EXPECT_EQ(run(bad).rfind("ERROR: ", 0), 0u) << bad;
    // A text the chosen coding cannot hold gets its own message rather than a generic error.
    EXPECT_EQ(run("sms from=+45 coding=8bit text=\xe6\x97\xa5"),
              "ERROR: the text does not fit in this coding");
}

TEST(ModemSimulatorProgram, PrintsItsDeviceAndTakesCommandsFromStandardInput)
{
    QProcess program;
    program.start(QStringLiteral(MODEMSIM_PROGRAM),
                  {QStringLiteral("--maker"), QStringLiteral("iWOW")});
    ASSERT_TRUE(program.waitForStarted());
    // The program's first output line is the device it serves.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return program.canReadLine(); }));
    const QString device = QString::fromUtf8(program.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();
    {
        vexa::test::TempDataFolder data;
        // An EIM.ini mapping COM5 to that device lets the platform serial class open it as port 5.
        data.WriteFile("EIM.ini", "[SerialPorts]\nCOM5=" + device.toUtf8() + "\n");
        vexa::platform::CSerialComm port;
        ASSERT_TRUE(port.Open(5, 0, 0, 0, 0, true, 1));
        const QByteArray command = "ATE0;+CGMI;+CNMI=2,2,0,0,0;+CMGF=1\r";
        port.SendData(command.constData(), int(command.size()));
        QByteArray answer;
        const auto receiveUntil = [&](const QByteArray &end) {
            return vexa::test::WaitUntil([&] {
                char buffer[1000];
                // Each poll appends whatever arrived, and the wait ends once the collected answer
                // ends with the expected tail.
                answer.append(buffer, port.ReadData(buffer, sizeof buffer));
                return answer.endsWith(end);
            });
        };
        ASSERT_TRUE(receiveUntil("OK\r\n")) << Visible(answer).toStdString();
        // A control line on the program's standard input reaches the modem and comes out on the
        // serial port as a routed message.
        program.write("sms from=+4587654321 time=2026-12-12T10:30:00+01:00 text=From the shell\n");
        ASSERT_TRUE(receiveUntil("From the shell\r\n")) << Visible(answer).toStdString();
        EXPECT_TRUE(answer.startsWith("ATE0;+CGMI;+CNMI=2,2,0,0,0;+CMGF=1\r\r\niWOW\r\n\r\nOK\r\n"))
            << Visible(answer).toStdString();
    }
    // The scope above has already closed the port and removed the data folder.
    program.write("status\nquit\n");
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    // Standard output holds the sms command's OK and the status line; the device line was read
    // earlier.
    EXPECT_EQ(program.readAll(), "OK\nOK stored=0 waiting=0 sent=0\n");
}
