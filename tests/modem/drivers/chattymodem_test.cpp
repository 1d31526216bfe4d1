// USB modems of one large maker report their state on the AT port several times a second (^BOOT,
// ^RSSI, ^MODE, ^DSFLOWRPT ...), so such lines fall between every command and its answer. A
// probe that falls behind them leaves the shop with "No modem detected" (code 210) though the
// modem answers every command; a driver that takes one for an answer or a message's text loses
// sends and received SMS. Here the modem chatters every 150 ms through the whole life of a modem:
// the detection at the probe's own timings, the manager's start, a listing of stored messages,
// sends and a routed SMS, in PDU and in text mode.
#include "modem/gsmterminalmanager.h"
#include "modem/modemdetection.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

using namespace std::chrono_literals;
using vexa::test::WaitUntil;

namespace {

using ChattyModemTest = vexa::test::TerminalTest;

TEST_F(ChattyModemTest, IsFoundByTheManagersStartAndSendsAndReceivesAmidStatusLines)
{
    const struct
    {
        const char *what;
        bool pduMode;
        QStringList texts; // sent to one number, in order
    } cases[] = {
        {"PDU mode", true, {"Hello amid the chatter", QString(200, 'p')}},
        {"text mode only", false, {"Hello amid the chatter"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vexa::modemsim::ModemOptions options;
        options.manufacturer = "huawei";
        options.model = "E3372";
        options.pduMode = c.pduMode;
        vexa::modemsim::ModemSimulator sim(options);
        ASSERT_TRUE(sim.Start());
        sim.SetChatter(150ms);
        // Answers take longer than the interval, so a status line falls between every command
        // and its answer.
        sim.SetReplyDelay(200ms);
        services.timings.replyTimeout = 2s;
        vexa::modemsim::IncomingSms stored;
        stored.sender = "+4591000002";
        stored.text = "Stored before the start";
        ASSERT_GT(sim.StoreSms(stored), 0);
        folder.WriteFile("EIM.ini", "[General]\nSupportPDU=1\nSupportConcat=1\n[SerialPorts]\nCOM1="
                                        + sim.DevicePath().toUtf8()
                                        + "\n[GSMTerminal]\nBaud=115200\nCheckSignal=0\n");

        const size_t rowsBefore = OutgoingRows().size();
        const size_t postedBefore = Posted().size();
        // The probe at the timings it has in the program.
        CGSMTerminalManager manager(services,
                                    std::make_shared<CModemDetection>(
                                        DetectionSources{[] { return QStringList(); }, QString()},
                                        ProbeTimings{}, services.log));
        ASSERT_EQ(manager.Init("EIM.ini"), 0) << Logged().join('\n').toStdString();
        ASSERT_EQ(manager.GetCount(), 1);

        JOB_HEADER header;
        header.InterfaceName = "GSMTerminalManager";
        header.JobType = SMSJobType;
        for (const QString &text : c.texts) {
            SMS_JOB job;
            job.Message = text;
            job.Numbers = QStringList{"+4591000001"};
            manager.SubmitJob(header, job);
        }
        vexa::modemsim::IncomingSms routed;
        routed.sender = "+4591000003";
        routed.text = "Routed amid the chatter";
        ASSERT_TRUE(sim.InjectSms(routed));

        const qsizetype parts = c.pduMode ? 3 : 1; // the long text goes as two parts
        EXPECT_TRUE(WaitUntil([&] { return sim.SentMessages().size() >= parts; }, 30s));
        const QList<vexa::modemsim::SentSms> sent = sim.SentMessages();
        ASSERT_EQ(sent.size(), parts) << sim.TranscriptText().toStdString();
        EXPECT_EQ(sent[0].text, c.texts[0]);
        if (c.pduMode)
            EXPECT_EQ(QString(sent[1].text + sent[2].text).toStdString(), c.texts[1].toStdString());
        EXPECT_TRUE(WaitUntil([&] {
            QStringList received;
            const auto posted = Posted();
            for (size_t i = postedBefore; i < posted.size(); ++i)
                received << posted[i].Sender + ": " + posted[i].Message;
            return received.contains("+4591000002: Stored before the start")
                   && received.contains("+4591000003: Routed amid the chatter");
        }));
        EXPECT_TRUE(WaitUntil([&] {
            const auto rows = OutgoingRows();
            return qsizetype(rows.size() - rowsBefore) == parts
                   && std::all_of(rows.begin() + qsizetype(rowsBefore), rows.end(),
                                  [](const auto &row) { return row.second == 1; });
        }));
        manager.CleanUp();
        // A status line did fall between each of the probe's commands and its answer.
        const auto transcript = sim.Transcript();
        for (const QByteArray command :
             {"AT+CGMI", "AT+CGSN", "AT+CGMM", "AT+CIMI", "AT+CMGF=1", "AT+CMGF=0"}) {
            auto at = std::find_if(transcript.begin(), transcript.end(), [&](const auto &e) {
                return !e.fromModem && e.bytes.startsWith(QByteArray(command + "\r"));
            });
            ASSERT_NE(at, transcript.end()) << command.toStdString();
            bool reported = false;
            for (++at; at != transcript.end() && !at->bytes.contains("OK\r\n")
                       && !at->bytes.contains("ERROR\r\n");
                 ++at)
                reported = reported || (at->fromModem && at->bytes.contains("\r\n^"));
            EXPECT_TRUE(reported) << command.toStdString() << "\n"
                                  << sim.TranscriptText().toStdString();
        }
        for (const SMS_RCV_ITEM &item : Posted())
            EXPECT_FALSE(item.Message.contains('^')) << item.Message.toStdString();
    }
}

} // namespace
