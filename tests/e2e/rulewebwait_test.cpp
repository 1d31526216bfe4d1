// A rule whose action reads a web page (the train-times rule asking a journey planner) while the
// program runs on a simulated modem, with the planner a loopback server of the test's own that
// holds its page as long as the test likes. A page slow to come must hold nothing else: not the
// database (the modem's sending and recording), not the other SMS's answers, and not a stop;
// and however the program ends while it waits, the rule's reply goes out once.
#include "autoresponse/ruletables.h"
#include "eim/queueitems.h"
#include "httpgateway/httpgateway.h"
#include "programonmodem.h"
#include "support/backend.h"

#include <QFile>

using vexa::platform::Database;
using vexa::test::WaitUntil;
using vexa::testing::GatewayReply;
using vexa::testing::HttpGateway;

namespace {

constexpr std::chrono::milliseconds ShutdownTime
    = vexa::test::AnswerWithin(std::chrono::seconds(10));
const QString RailSender = QStringLiteral("+6591110001");
const QString OtherSender = QStringLiteral("+6591110002");
constexpr int JobSize = 60;

class RuleWebWaitTest : public vexa::test::ProgramOnModem,
                        public ::testing::WithParamInterface<vexa::test::Backend>
{
protected:
    // Each send of the job takes a while on the air, so the job is still going out while the
    // planner holds its page.
    RuleWebWaitTest() : ProgramOnModem(std::chrono::milliseconds(150)) {}

    void SetUp() override
    {
        VEXA_USE_BACKEND(GetParam(), m_folder.Path());
        m_folder.WriteFile("ARS.ini", "[FitNoRules]\nActive=1\nMsgType=0\nMessage=Thanks\n"
                                      "[TrainTimes]\nHost=http://127.0.0.1:"
                                          + QByteArray::number(m_planner.Port()) + "\n");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEXA_ARS_FIXTURES "/Train Station1.xls"),
                                m_folder.File("Train Station1.xls")));
        // "RAIL <from>,<to>" is answered with the departures.
        ASSERT_TRUE(CRuleTables::EnsureTables());
        CRule rule;
        rule.AutoResponseID = 1;
        rule.AutoResponseName = QStringLiteral("Trains");
        CMsgPattern pattern;
        pattern.MsgPatternID = 1; // begins with
        pattern.PatternParam = {QStringLiteral("rail")};
        rule.MsgPatterns = {pattern};
        CAction action;
        action.ActionID = 12; // the train-times action
        rule.Actions = {action};
        ASSERT_TRUE(CRuleTables::InsertRule(
            rule, true, [](long) { return 1; }, [](long) { return 0; }));
        Database::CloseThreadConnections();
    }

    static GatewayReply PlannerPage(bool held)
    {
        QFile file(QStringLiteral(VEXA_ARS_FIXTURES "/three_options.html"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray body = file.readAll();
        GatewayReply page{GatewayReply::Raw,
                          0,
                          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                              + body,
                          {}};
        page.held = held;
        return page;
    }

    void Inject(const QString &sender, const QString &text)
    {
        ASSERT_TRUE(m_modem.InjectSms({sender, text, vexa::modemsim::Coding::Gsm7, {}, false}));
    }
    void AskForTrains() { Inject(RailSender, QStringLiteral("RAIL bank,victoria")); }
    void WaitUntilThePlannerIsAsked(int times)
    {
        ASSERT_TRUE(WaitUntil([&] { return m_planner.RequestCount() >= times; }, ProgramDeadline))
            << m_folder.DebugLog().right(3000).toStdString();
    }

    static int Count(const QString &sql, const QVariantList &values = {})
    {
        int count = -1;
        Database::Select(Database::MainSource, sql, values, [&count](const QSqlQuery &row) {
            count = row.value(0).toInt();
            return false;
        });
        Database::CloseThreadConnections();
        return count;
    }
    static int IncomingRows(const QString &sender)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM \"TransactionRecord\" WHERE "
                                    "\"TransactionType\" = 1 AND \"PhoneNum\" = ?"),
                     {sender});
    }
    static int PendingRules() { return Count(QStringLiteral("SELECT COUNT(*) FROM \"RulesPending\"")); }
    // SMS accepted on the air for the number.
    int OnAirTo(const QString &number) const
    {
        const auto onAir = OnAir();
        return onAir.count(number) ? onAir.at(number) : 0;
    }
    bool DeparturesWentOut() const
    {
        for (const auto &sms : m_modem.SentMessages())
            if (sms.accepted && sms.number == RailSender && sms.text.contains("Next train is at"))
                return true;
        return false;
    }
    // The rule's reply went out once, with one row, and nothing is left to run or to send.
    void ExpectOneReplyToTheRailSender()
    {
        ASSERT_TRUE(WaitUntil(
            [&] { return DeparturesWentOut() && PendingRules() == 0 && QueuedCount() == 0; },
            ProgramDeadline))
            << m_folder.DebugLog().right(3000).toStdString();
        EndProgram();
        EXPECT_EQ(OnAirTo(RailSender), 1);
        ExpectOneRowAndAtMostOneSmsEach({RailSender});
    }

    HttpGateway m_planner;
};

} // namespace

VEXA_INSTANTIATE_ON_BACKENDS(RuleWebWaitTest);

// While the planner holds its page, another SMS is recorded and answered and the queued job goes
// on going out; once the page comes, the rule's reply goes out once.
TEST_P(RuleWebWaitTest, WhileThePageIsHeldTheModemRecordsAnswersAndSends)
{
    EXPECT_TRUE(CSendQueue::EnsureTable());
    std::vector<SMS_ITEM> job;
    for (int i = 0; i < JobSize; ++i) {
        SMS_ITEM item;
        item.Message = QStringLiteral("Notice %1").arg(i);
        item.Numbers = {QStringLiteral("+4570%1").arg(i, 6, 10, QChar('0'))};
        job.push_back(item);
    }
    ASSERT_TRUE(CSendQueue::Add(QStringLiteral("GSMTerminalManager"), job));
    Database::CloseThreadConnections();
    m_planner.SetDefaultReply(PlannerPage(true));

    StartProgram();
    AskForTrains();
    WaitUntilThePlannerIsAsked(1);
    const int sentWhenAsked = SentCount();
    ASSERT_LT(sentWhenAsked, JobSize) << "the job ended before the page was asked for";

    Inject(OtherSender, QStringLiteral("Are you open on Sunday?"));
    const bool answered = WaitUntil(
        [&] {
            return IncomingRows(OtherSender) == 1 && OnAirTo(OtherSender) == 1
                   && SentCount() >= sentWhenAsked + 4;
        },
        ProgramDeadline);
    EXPECT_TRUE(answered) << IncomingRows(OtherSender) << " rows of the other SMS, "
                          << OnAirTo(OtherSender) << " answers, "
                          << SentCount() - sentWhenAsked << " SMS sent while the page was held; "
                          << m_folder.DebugLog().right(3000).toStdString();
    EXPECT_FALSE(DeparturesWentOut());
    EXPECT_EQ(m_planner.RequestCount(), 1);

    // The program still waits for the page: it did not give up on it to go on.
    EXPECT_EQ(m_planner.ReleaseHeld(), 1);
    ExpectOneReplyToTheRailSender();
    EXPECT_EQ(m_planner.RequestCount(), 1);
    EXPECT_EQ(OnAirTo(OtherSender), 1);
}

// A stop while the page is held ends the program in time, and so does a kill; either way the
// SMS's rules run again at the next start, the planner is asked again, and the reply goes out
// once.
TEST_P(RuleWebWaitTest, AStopOrAKillDuringTheFetchLeavesTheRulesToTheNextStartAndRepliesOnce)
{
    m_planner.SetDefaultReply(PlannerPage(true));
    StartProgram();
    AskForTrains();
    WaitUntilThePlannerIsAsked(1);
    EXPECT_TRUE(m_program.Terminate(ShutdownTime))
        << "the stop waited for the page; " << m_folder.DebugLog().right(3000).toStdString();
    EXPECT_EQ(0, m_program.ExitCode()) << m_program.StandardError().toStdString();
    EXPECT_EQ(PendingRules(), 1);

    StartProgram();
    WaitUntilThePlannerIsAsked(2);
    KillProgram();
    EXPECT_EQ(PendingRules(), 1);

    m_planner.SetDefaultReply(PlannerPage(false));
    StartProgram();
    WaitUntilThePlannerIsAsked(3);
    ExpectOneReplyToTheRailSender();
    EXPECT_EQ(m_planner.RequestCount(), 3);
    EXPECT_EQ(IncomingRows(RailSender), 1);
}
