// A long text leaves as the parts of one concatenated SMS, and a phone joins parts only when they
// come from one sender. On a program with two SIMs, a text stopped part-way (a later part refused
// for now, then the program stopped) must go on after the restart from the SIM that sent its
// first part, whatever COM port that modem is on now and in whatever order the detection finds
// the modems. Where that SIM is not found at the restart, the whole text goes again, once, as a
// new message from the other SIM, and the log says why the text went twice.
#include "platform/inifile.h"
#include "programonmodem.h"
#include "support/backend.h"

using vexa::platform::Database;
using vexa::test::WaitUntil;
using namespace std::chrono_literals;

namespace {

const QString Number = QStringLiteral("+4580000002");

// The first SIM is the simulator's own, 240071234567890.
vexa::modemsim::ModemOptions OtherSim()
{
    vexa::modemsim::ModemOptions options;
    options.imsi = "240079876543210";
    return options;
}

class MultiPartSimsTest : public vexa::test::ProgramOnModem,
                          public ::testing::WithParamInterface<vexa::test::Backend>
{
protected:
    // m_modem holds the SIM that sends the first part; m_other the second SIM.
    void SetUp() override
    {
        VEXA_USE_BACKEND(GetParam(), m_folder.Path());
        QString error;
        ASSERT_TRUE(m_other.Start(&error)) << error.toStdString();
    }

    // EIM.ini naming the modems' devices as COM1, COM2, ... in that order, long texts sent as
    // concatenated SMS.
    void UsePorts(const QList<const vexa::modemsim::ModemSimulator *> &modems)
    {
        QByteArray ini = vexa::test::OneModemEIMIni(modems.front()->DevicePath())
                             .replace("[General]\n", "[General]\nSupportConcat=1\n");
        for (qsizetype port = 1; port < modems.size(); ++port)
            ini += "COM" + QByteArray::number(port + 1) + "=" + modems[port]->DevicePath().toUtf8()
                   + "\n";
        m_folder.WriteFile("EIM.ini", ini);
    }

    // The detection lists the modems in the order their probes end: this one's ends well after
    // the other's, so it is the second modem of the start (its serial number comes late, within
    // the probe's wait).
    static void ProbedLast(vexa::modemsim::ModemSimulator &late,
                           vexa::modemsim::ModemSimulator &early)
    {
        late.SetCommandDelay("AT+CGSN", 3s);
        early.SetCommandDelay("AT+CGSN", 0ms);
    }

    // The texts by name, so a failure shows which text a row or a send holds.
    QString Named(const QString &text) const
    {
        return text == m_first              ? QStringLiteral("part 1")
               : text == m_second           ? QStringLiteral("part 2")
               : text == m_first + m_second ? QStringLiteral("whole text")
                                            : text;
    }

    // "text|success|IMSI|reason" of each outgoing row, oldest first.
    QStringList RowList() const
    {
        QStringList rows;
        Database::Select(Database::MainSource,
                         QStringLiteral("SELECT \"Message\", \"Success\", \"IMSI\", \"Reason\" "
                                        "FROM \"TransactionRecord\" WHERE \"TransactionType\" = 0 "
                                        "ORDER BY \"TransactionID\""),
                         {}, [&](const QSqlQuery &q) {
                             rows << QStringList{Named(q.value(0).toString()),
                                                 q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toString()}
                                         .join('|');
                             return true;
                         });
        Database::CloseThreadConnections();
        return rows;
    }
    std::string Rows() const { return RowList().join('\n').toStdString(); }

    // The SMS a modem took, in order, one a line: "text number sequence/total accepted".
    std::string Parts(const QList<vexa::modemsim::SentSms> &sent) const
    {
        QStringList parts;
        for (const auto &sms : sent)
            parts << QStringLiteral("%1 %2 %3/%4 %5")
                         .arg(Named(sms.text), sms.number)
                         .arg(sms.concatSequence)
                         .arg(sms.concatTotal)
                         .arg(sms.accepted ? "accepted" : "refused");
        return parts.join('\n').toStdString();
    }

    std::string Trace() const
    {
        return Rows() + "\n" + m_folder.DebugLog().right(3000).toStdString();
    }

    // The text for the number in the send queue, as a job leaves it.
    void QueueTheText(qint64 *queueID = nullptr) const
    {
        ASSERT_TRUE(CSendQueue::EnsureTable());
        std::vector<SMS_ITEM> job(1);
        job[0].Message = m_first + m_second;
        job[0].Numbers = {Number};
        ASSERT_TRUE(CSendQueue::Add(QStringLiteral("GSMTerminalManager"), job));
        if (queueID)
            *queueID = job[0].QueueID;
    }

    // The text queued, then the first start: the first SIM is the first modem, sends the first
    // part and has the second refused for now; the program is stopped before its next try.
    void StopWithTheSecondPartRefused()
    {
        ASSERT_NO_FATAL_FAILURE(QueueTheText());
        Database::CloseThreadConnections();
        UsePorts({&m_modem, &m_other});
        ProbedLast(m_other, m_modem);
        m_modem.SetSendRefusal("+CMS ERROR: 38", 1, 1);

        LaunchProgram();
        ASSERT_TRUE(WaitUntil([&] { return RowList().contains(Refused); }, ProgramDeadline))
            << Trace();
        EndProgram();
        ASSERT_EQ(m_program.ExitCode(), 0);
        ASSERT_EQ(m_modem.SentMessages().size(), 2);
        ASSERT_TRUE(m_other.SentMessages().isEmpty());
    }

    // Starts the program again and waits until the text has left the queue with its rows.
    void RestartUntilSent(int rows)
    {
        LaunchProgram();
        ASSERT_TRUE(WaitUntil([&] { return QueuedCount() == 0 && RowList().size() >= rows; },
                              ProgramDeadline))
            << Trace();
        EndProgram();
    }

    // Sending held all day (the forbidden period from 00:00 to 23:59), or not.
    void HoldSending(bool held) const
    {
        const QString ini = m_folder.Path() + "/General.ini";
        const std::pair<const char *, const char *> keys[] = {{"DoNotSend", held ? "1" : "0"},
                                                              {"FromHour", "0"},
                                                              {"FromMin", "0"},
                                                              {"ToHour", "23"},
                                                              {"ToMin", "59"}};
        for (const auto &[key, value] : keys)
            ASSERT_TRUE(vexa::platform::IniFile::Write(ini, "Forbidden Period", key, value));
    }

    static constexpr const char *Refused
        = "part 2|0|240071234567890|+CMS ERROR: 38 (network out of order)";
    static constexpr const char *StartedAgain
        = "whole text|0|240071234567890|not finished: SIM 240071234567890, which sent its first "
          "part, was not found at start; the whole message is sent again from another SIM";

    const QString m_first = QString(153, 'a');
    const QString m_second = QString(27, 'b');
    vexa::modemsim::ModemSimulator m_other{OtherSim()};
};

} // namespace

VEXA_INSTANTIATE_ON_BACKENDS(MultiPartSimsTest);

TEST_P(MultiPartSimsTest, TheRestGoesFromTheSimThatSentTheFirstPartWhereverItIsFoundNow)
{
    ASSERT_NO_FATAL_FAILURE(StopWithTheSecondPartRefused());

    // The modems have changed places: the first SIM is on COM2 and found second, so the queue's
    // share would give the text to the other SIM.
    UsePorts({&m_other, &m_modem});
    ProbedLast(m_modem, m_other);
    ASSERT_NO_FATAL_FAILURE(RestartUntilSent(3));

    EXPECT_EQ(Rows(),
              std::string("part 1|1|240071234567890|\n") + Refused + "\npart 2|1|240071234567890|");
    const auto sent = m_modem.SentMessages();
    EXPECT_EQ(Parts(sent), "part 1 +4580000002 1/2 accepted\n"
                           "part 2 +4580000002 2/2 refused\n"
                           "part 2 +4580000002 2/2 accepted");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].concatReference, sent[0].concatReference)
        << "the resumed part joins its message";
    EXPECT_EQ(Parts(m_other.SentMessages()), "");
}

TEST_P(MultiPartSimsTest, WithThatSimGoneTheWholeTextGoesOnceFromTheOtherAndTheLogSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(StopWithTheSecondPartRefused());

    // The first SIM's modem is not there at the next start.
    UsePorts({&m_other});
    ASSERT_NO_FATAL_FAILURE(RestartUntilSent(5));

    EXPECT_EQ(Rows(), std::string("part 1|1|240071234567890|\n") + Refused + "\n" + StartedAgain
                          + "\npart 1|1|240079876543210|\npart 2|1|240079876543210|");
    const auto again = m_other.SentMessages();
    EXPECT_EQ(Parts(again), "part 1 +4580000002 1/2 accepted\n"
                            "part 2 +4580000002 2/2 accepted")
        << "a message of its own, from its first part";
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[1].concatReference, again[0].concatReference);
    EXPECT_EQ(m_modem.SentMessages().size(), 2) << "nothing more from the SIM that was gone";
}

// Once a text was started again as a new message, it stays one: its first SIM, back at a later
// start, does not resume the old message with the rest of it.
TEST_P(MultiPartSimsTest, ATextStartedAgainIsNotResumedWhenItsFirstSimComesBack)
{
    // The queue as a stop leaves a text whose first part went from the first SIM (reference 0)
    // and whose second was refused for now.
    qint64 id = 0;
    ASSERT_NO_FATAL_FAILURE(QueueTheText(&id));
    ASSERT_TRUE(CSendQueue::MarkOnModem({id}, QStringLiteral("240071234567890")));
    ASSERT_TRUE(CSendQueue::Reschedule(id, 1, QDateTime(), 1, 0));
    Database::CloseThreadConnections();

    // Started without the first SIM, and stopped before the other sent anything.
    UsePorts({&m_other});
    ASSERT_NO_FATAL_FAILURE(HoldSending(true));
    LaunchProgram();
    ASSERT_TRUE(WaitUntil([&] { return RowList().contains(StartedAgain); }, ProgramDeadline))
        << Trace();
    EndProgram();
    EXPECT_EQ(Parts(m_other.SentMessages()), "");

    // The first SIM is back, and found first: the text goes out whole from it, once.
    UsePorts({&m_modem, &m_other});
    ProbedLast(m_other, m_modem);
    ASSERT_NO_FATAL_FAILURE(HoldSending(false));
    ASSERT_NO_FATAL_FAILURE(RestartUntilSent(3));

    EXPECT_EQ(Rows(),
              std::string(StartedAgain) + "\npart 1|1|240071234567890|\npart 2|1|240071234567890|");
    EXPECT_EQ(Parts(m_modem.SentMessages()), "part 1 +4580000002 1/2 accepted\n"
                                             "part 2 +4580000002 2/2 accepted");
    EXPECT_EQ(Parts(m_other.SentMessages()), "");
}
