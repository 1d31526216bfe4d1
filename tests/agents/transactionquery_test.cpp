// The transaction page, the reports and the in-box view see the log only through queries: a
// filter that lets the wrong rows through (another agent's, another day's, another contact's)
// or drops the right ones misreports what was sent and received.
#include "agents/transactionselection.h"
#include "agentsfixture.h"

#include <QStringList>
#include <functional>

using vexa::test::AgentsFixture;
using vexa::test::AgentsTest;

namespace {

// Collects each row's Message in the order the query returned it, so a comparison checks both
// which rows came back and their order.
QStringList Labels(const std::vector<CTransactionQueryResult> &rows)
{
    QStringList labels;
    for (const CTransactionQueryResult &row : rows)
        labels << row.Message;
    return labels;
}

// Local time on a fixed month; the day, hour and minute are the only parts the cases vary.
QDateTime At(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2014, 6, day), QTime(hour, minute));
}

class TransactionQueryFixture : public AgentsFixture
{
protected:
    // Each row's label is its Message, so results can be named by label. From the expectations
    // below, North gets agent ID 1 and South gets 2, which the rows' agent IDs refer to. Ann is
    // the only member of Staff at first.
    void SetUp() override
    {
        AgentsFixture::SetUp();
        Start();
        ann = AddContact("Ann", "412345678");
        bob = AddContact("Bob", "498765432");
        staff = AddGroup("Staff", {ann});
        CAgent north("North", "");
        CAgent south("South", "");
        EXPECT_EQ(agents->AddAgent(north), 0);
        EXPECT_EQ(agents->AddAgent(south), 0);
        // The clock stands at 10 June 09:15. Rows are written out of time order on purpose.
        Add("O3", CTransactionManager::Outgoing, 2, "aaa", "0400999999", At(10, 9));
        Add("O1", CTransactionManager::Outgoing, 0, "AAA", "+61412345678", At(9, 10));
        Add("O2", CTransactionManager::Outgoing, 1, "BBB", "498765432", At(10, 8));
        Add("I1", CTransactionManager::Incoming, -1, "AAA", "412345678", At(8, 12));
        Add("I3", CTransactionManager::Incoming, 1, "BBB", "+61498765432", At(10, 9, 10));
        Add("I2", CTransactionManager::Incoming, 0, "", "5551234", At(10, 7));
    }

    // Every row is written with success 1. A nonzero return from AddRecord fails the test at the
    // row that caused it.
    void Add(const QString &label, quint8 type, long agentID, const QString &imsi,
             const QString &number, const QDateTime &at)
    {
        EXPECT_EQ(log->AddRecord(agentID, type, label, number, 1, imsi, at), 0);
    }

    // Uses fresh vectors so only this query's rows are returned, because Query appends to what it
    // is given. The pair holds incoming labels first, then outgoing.
    std::pair<QStringList, QStringList> Run(const CTransactionQuery &query)
    {
        std::vector<CTransactionQueryResult> incoming, outgoing;
        EXPECT_EQ(log->Query(query, incoming, outgoing), 0);
        return {Labels(incoming), Labels(outgoing)};
    }

    // Both directions are on and no date bound is set, so a case changes only the fields it is
    // about.
    static CTransactionQuery ByParameters()
    {
        CTransactionQuery query;
        query.QueryType = CTransactionQuery::ByParameters;
        query.OutboxEnabled = 1;
        query.InboxEnabled = 1;
        query.OutboxUseMobile = 9; // no party test unless a case asks for one
        query.InboxUseMobile = 9;
        return query;
    }

    // IDs handed out by AddContact and AddGroup in SetUp; zero before it runs.
    long ann = 0;
    long bob = 0;
    long staff = 0;
};
using TransactionQueryTest = vexa::test::OnEachBackend<TransactionQueryFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(TransactionQueryTest);

// Newest first: I3 (10th, 09:10), I2 (10th, 07:00), I1 (8th, 12:00). This is not the order the
// rows were written in.
const QStringList AllIn{"I3", "I2", "I1"};
const QStringList AllOut{"O3", "O2", "O1"};

} // namespace

TEST_P(TransactionQueryTest, FiltersSelectTheRowsOfEachDirection)
{
    struct Case
    {
        const char *name;
        std::function<void(CTransactionQuery &)> fill;
        QStringList incoming;
        QStringList outgoing;
    };
    // Each case fills a query, and the expected lists give the labels in result order.
    const Case cases[] = {
        {"every row, newest first", [](CTransactionQuery &q) { q = CTransactionQuery(); }, AllIn,
         AllOut},
        {"today ignores every other field",
         [](CTransactionQuery &q) {
             // With the clock on the 10th, only that day's rows come back, even though both
             // directions are off and the outgoing IMSI matches no row.
             q.QueryType = CTransactionQuery::Today;
             q.OutboxEnabled = q.InboxEnabled = 0;
             q.OutboxIMSI = "none";
         },
         {"I3", "I2"},
         {"O3", "O2"}},
        {"both directions disabled",
         [](CTransactionQuery &q) { q.OutboxEnabled = q.InboxEnabled = 0; },
         {},
         {}},
        {"type above 2 acts as 2", [](CTransactionQuery &q) { q.QueryType = 7; }, AllIn, AllOut},
        {"IMSI ignores case",
         [](CTransactionQuery &q) {
             // "aAa" selects O3 ("aaa") and O1 ("AAA"). "bbb" selects I3 ("BBB") but not I1
             // ("AAA").
             q.OutboxIMSI = "aAa";
             q.InboxIMSI = "bbb";
         },
         {"I3"},
         {"O3", "O1"}},
        {"originator Local, route All",
         [](CTransactionQuery &q) {
             // For outgoing rows, Originator "Local" selects agent 0 (O1). For incoming rows,
             // RouteTo "All" selects agent 0 (I2).
             q.Originator = "lOCAL";
             q.RouteTo = "aLL";
         },
         {"I2"},
         {"O1"}},
        {"originator and route by agent name",
         [](CTransactionQuery &q) {
             // North (ID 1) is matched without regard to case: its outgoing row O2 and incoming
             // row I3.
             q.Originator = "NORTH";
             q.RouteTo = "north";
         },
         {"I3"},
         {"O2"}},
        {"route Local",
         [](CTransactionQuery &q) {
             // For incoming rows, RouteTo "Local" selects agent -1 (I1). For outgoing rows,
             // "South" selects agent 2 (O3).
             q.RouteTo = "Local";
             q.Originator = "South";
         },
         {"I1"},
         {"O3"}},
        {"All is only an agent name for outgoing rows, unknown names select nothing",
         [](CTransactionQuery &q) {
             q.Originator = "All";
             q.RouteTo = "Nobody";
         },
         {},
         {}},
        {"date bounds are inclusive",
         [](CTransactionQuery &q) {
             // O2 at 08:00 and O3 at 09:00 sit exactly on the bounds and are kept. I2 sits exactly
             // on its lower bound at 07:00. The inbox upper bound would exclude everything, but it
             // is ignored because InboxToEnabled stays off.
             q.OutboxFromEnabled = q.OutboxToEnabled = 1;
             q.OutboxFrom = At(10, 8);
             q.OutboxTo = At(10, 9);
             q.InboxFromEnabled = 1;
             q.InboxFrom = At(10, 7);
             q.InboxTo = At(1, 0); // not enabled
         },
         {"I3", "I2"},
         {"O3", "O2"}},
        {"typed numbers: tails of 8 or more, shorter ones whole",
         [](CTransactionQuery &q) {
             // "412345678" selects O1 ("+61412345678") by its tail. "+15551234" does not select I2
             // ("5551234"), even though it ends with it.
             q.OutboxUseMobile = CTransactionQuery::ByMobile;
             q.OutboxMobile = "412345678";
             q.InboxUseMobile = CTransactionQuery::ByMobile;
             q.InboxMobile = "+15551234";
         },
         {},
         {"O1"}},
        {"a typed number of 7 characters matches whole",
         [](CTransactionQuery &q) {
             // Only the incoming side is filtered; the outgoing side keeps its untested value, so
             // all outgoing rows return.
             q.InboxUseMobile = CTransactionQuery::ByMobile;
             q.InboxMobile = "5551234";
         },
         {"I2"},
         AllOut},
        {"contacts and groups",
         [this](CTransactionQuery &q) {
             // Bob as recipient selects O2. Among the senders, contact 0 adds nothing, and Staff
             // (Ann) selects I1, which carries Ann's number.
             q.OutboxUseMobile = q.InboxUseMobile = CTransactionQuery::ByRecipients;
             q.Recipients = {CRecipient(CRecipient::Contact, bob)};
             q.Senders = {CRecipient(CRecipient::Contact, 0), CRecipient(CRecipient::Group, staff)};
         },
         {"I1"},
         {"O2"}},
        {"an empty reference list tests no party",
         [this](CTransactionQuery &q) {
             // The outgoing side asks for recipients but the Recipients list is empty, so no
             // outgoing row is filtered out.
             q.OutboxUseMobile = CTransactionQuery::ByRecipients;
             q.InboxUseMobile = 2;
             q.Senders = {CRecipient(CRecipient::Contact, ann)};
         },
         AllIn, AllOut},
    };
    for (const Case &c : cases) {
        // A fresh base per case, so one case's fill cannot leak into the next.
        CTransactionQuery query = ByParameters();
        c.fill(query);
        const auto [incoming, outgoing] = Run(query);
        // Joining the labels with commas shows the whole list when a case fails, tagged with its
        // name.
        EXPECT_EQ(incoming.join(u',').toStdString(), c.incoming.join(u',').toStdString()) << c.name;
        EXPECT_EQ(outgoing.join(u',').toStdString(), c.outgoing.join(u',').toStdString()) << c.name;
    }
}

// The query is built once. Adding Bob to Staff makes the same query also return I3, whose number
// is Bob's, so membership is read when the query runs.
TEST_P(TransactionQueryTest, GroupMembershipIsTestedWhenTheQueryRuns)
{
    CTransactionQuery query = ByParameters();
    query.InboxUseMobile = CTransactionQuery::ByRecipients;
    query.Senders = {CRecipient(CRecipient::Group, staff)};
    EXPECT_EQ(Run(query).first, QStringList{"I1"});
    ASSERT_EQ(addressBook->UpdateGroup(staff, "Staff", "", {ann, bob}), 0);
    EXPECT_EQ(Run(query).first, (QStringList{"I3", "I1"}));
}

TEST_P(TransactionQueryTest, RowsOfALaterCallStandBehindTheEarlierOnes)
{
    std::vector<CTransactionQueryResult> incoming, outgoing;
    CTransactionQuery today;
    today.QueryType = CTransactionQuery::Today;
    // The Today rows come first, then every row is appended behind them without the vectors being
    // cleared.
    ASSERT_EQ(log->Query(today, incoming, outgoing), 0);
    ASSERT_EQ(log->Query(CTransactionQuery(), incoming, outgoing), 0);
    EXPECT_EQ(Labels(incoming), (QStringList{"I3", "I2", "I3", "I2", "I1"}));
    EXPECT_EQ(Labels(outgoing), (QStringList{"O3", "O2", "O3", "O2", "O1"}));

    // The whole record comes back.
    const CTransactionQueryResult &o1 = outgoing.back();
    EXPECT_EQ(o1.DateTime, At(9, 10));
    // O1 was stored with the number "+61412345678" and still carries Ann's ID.
    EXPECT_EQ(o1.UserID, ann);
    EXPECT_EQ(o1.PhoneNum, "+61412345678");
    EXPECT_EQ(o1.IMSI, "AAA");
    EXPECT_EQ(o1.AgentID, 0);
    EXPECT_EQ(o1.Success, 1);
    // O1 was the second row written, after O3.
    EXPECT_EQ(o1.TransactionID, 2);
}

// A query reads only the days its bounds can select; a span narrower than the filter would lose
// rows, so it is as wide as the widest enabled direction, whole days, and open where any
// enabled direction is.
TEST_P(TransactionQueryTest, ReadsOnlyTheDaysTheBoundsCanSelect)
{
    // Midnight at the start of the given day; the expected span edges are whole days.
    const auto day = [](int d) { return QDate(2014, 6, d).startOfDay(); };
    struct Case
    {
        const char *name;
        std::function<void(CTransactionQuery &)> fill;
        bool any;
        QDateTime from;
        QDateTime until;
    };
    // The "today" case expects from the start of the 10th until the start of the 11th. "one
    // direction bounded" expects an open span because the inbox has no bound. "both bounded"
    // widens to the start of the 8th (the inbox From) and to the start of the day after the
    // outbox's latest To on the 10th.
    const Case cases[] = {
        {"every row", [](CTransactionQuery &q) { q = CTransactionQuery(); }, true, {}, {}},
        {"today", [](CTransactionQuery &q) { q.QueryType = CTransactionQuery::Today; }, true,
         day(10), day(11)},
        {"no direction enabled",
         [](CTransactionQuery &q) { q.OutboxEnabled = q.InboxEnabled = 0; },
         false,
         {},
         {}},
        {"one direction bounded, the other open",
         [](CTransactionQuery &q) {
             q.OutboxFromEnabled = q.OutboxToEnabled = 1;
             q.OutboxFrom = At(9, 23, 59);
             q.OutboxTo = At(10, 0, 1);
         },
         true,
         {},
         {}},
        {"both bounded: the widest whole days",
         [](CTransactionQuery &q) {
             q.OutboxFromEnabled = q.OutboxToEnabled = q.InboxFromEnabled = q.InboxToEnabled = 1;
             q.OutboxFrom = At(9, 23, 59);
             q.OutboxTo = At(10, 0, 1);
             q.InboxFrom = At(8, 12);
             q.InboxTo = At(9, 12);
         },
         true, day(8), day(11)},
        {"a disabled direction's bounds do not count",
         [](CTransactionQuery &q) {
             q.InboxEnabled = 0;
             q.OutboxFromEnabled = 1;
             q.OutboxFrom = At(9, 10);
             q.InboxFromEnabled = 1;
             q.InboxFrom = At(1, 0);
         },
         true,
         day(9),
         {}},
    };
    for (const Case &c : cases) {
        CTransactionQuery query = ByParameters();
        c.fill(query);
        QDateTime from, until;
        // Span returns false only when no direction is enabled; the bounds are then left empty.
        EXPECT_EQ(TransactionSelection(query).Span(from, until), c.any) << c.name;
        EXPECT_EQ(from, c.from) << c.name;
        EXPECT_EQ(until, c.until) << c.name;
    }
    // Bounded to the morning of the 10th, the rows of that day come and the others are not read.
    CTransactionQuery query = ByParameters();
    // Both lower bounds are midnight on the 10th, so only that day's four rows qualify.
    query.OutboxFromEnabled = query.InboxFromEnabled = 1;
    query.OutboxFrom = query.InboxFrom = At(10, 0);
    EXPECT_EQ(Run(query), (std::pair<QStringList, QStringList>{{"I3", "I2"}, {"O3", "O2"}}));
}
