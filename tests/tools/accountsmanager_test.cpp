// The accounts engine holds a shop's takings. A record and its items must be stored whole or not
// at all, IDs must never be handed out twice or point at the wrong list entry, searches must give
// exactly the period, book, payment type, customer and account types asked for, and a database
// failure must change neither the tables nor what the engine holds in memory.
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "support/backend.h"
#include "tools/accountsmanager.h"
#include "toolsenginetest.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

using vexa::platform::Database;

namespace {

// The hour defaults to noon, so a bare date lies well inside any whole-day period.
QDateTime At(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// The customer, assistant, book 0 and payment type 1 are fixed, and each item carries ID 0. By
// default there is one item of type 1 for 50.
CAccountsItem Record(const QString &ref, const QDateTime &when,
                     std::vector<CAccountsSubItem> items = {{0, "Scaling", 1, 50.0}})
{
    CAccountsItem record;
    record.ApptBookID = 0;
    record.CustomerName = "Tan Ah Kow";
    record.AssistantName = "Mei";
    record.DateTime = when;
    record.PaymentType = 1;
    record.ReferenceNum = ref;
    record.Remarks = "none";
    record.LastModified = when;
    record.items = std::move(items);
    return record;
}

// A started accounts engine on each database backend.
class AccountsEngineTest : public ToolsEngineTest<CAccountsManager>
{
protected:
    // Writes settings beside the backend's [Database] section.
    void WriteSetting(const char *section, const char *key, const QString &value)
    {
        // This is an ASSERT inside a void helper, so a failed write ends only this helper. The
        // test goes on unless it checks for a fatal failure.
        ASSERT_TRUE(
            vexa::platform::IniFile::Write(m_folder.File("General.ini"), section, key, value));
    }

    // A non-zero result fails the test but still returns whatever AccountsID the engine left in
    // its copy of the record.
    qint32 Add(CAccountsItem record)
    {
        EXPECT_EQ(m_engine.AddAccount(record), 0);
        return record.AccountsID;
    }

    // Results are appended to a vector that starts empty, so the returned list is exactly what the
    // query found.
    std::vector<CAccountsItem> Query(const CAccountsQuery &query)
    {
        std::vector<CAccountsItem> found;
        EXPECT_EQ(m_engine.QueryAccounts(query, found), 0);
        return found;
    }

    // The whole period with every filter open and the given account types.
    static CAccountsQuery Everything(std::vector<qint32> types = {1, 2, 3})
    {
        // The years 2000 to 2100 cover every date these tests use. PaymentType and CustomerName
        // keep their defaults, which QueryFilters shows match every record.
        CAccountsQuery query;
        query.QueryType = CAccountsQuery::Customized;
        query.StartDate = At(2000, 1, 1);
        query.EndDate = At(2100, 1, 1);
        query.ApptBookID = -1;
        query.AccountTypes = std::move(types);
        return query;
    }

    // Renames a table away so that every statement on it fails, as a database fault would.
    void BreakTable(const QString &table)
    {
        // For example, AccountsItem becomes AccountsItemGone. The engine's statements then miss
        // the table while its rows survive for MendTable.
        ASSERT_TRUE(Database::Exec(Database::MainSource, QStringLiteral("ALTER TABLE \"%1\" RENAME "
                                                                        "TO \"%1Gone\"")
                                                             .arg(table)));
    }
    // This must follow a BreakTable on the same table. It brings the old rows back, so later
    // checks compare against what was stored before the fault.
    void MendTable(const QString &table)
    {
        ASSERT_TRUE(Database::Exec(Database::MainSource, QStringLiteral("ALTER TABLE \"%1Gone\" "
                                                                        "RENAME TO \"%1\"")
                                                             .arg(table)));
    }
};
// Each TEST_P on this fixture runs once per database backend.
VEXA_INSTANTIATE_ON_BACKENDS(AccountsEngineTest);

TEST_P(AccountsEngineTest, EmptySettingsGiveTheDefaults)
{
    // With no settings written, the start position is 100 and 0, and the header is INV.
    EXPECT_EQ(m_engine.GetStartXPos(), 100);
    EXPECT_EQ(m_engine.GetStartYPos(), 0);
    EXPECT_EQ(m_engine.GetINVHeader(), "INV");
    EXPECT_TRUE(m_engine.GetDefaultAccountTypes().empty());
    EXPECT_TRUE(m_engine.GetTaxes().empty());
    EXPECT_EQ(m_engine.GetTotalTaxPercent(), 0);
    EXPECT_EQ(m_engine.GetLastAccountsID(), 0);
    EXPECT_TRUE(m_notices.Texts().isEmpty());
}

// Percents are whole numbers summed as such: 200 and 100 once gave 44 (kept in 8 bits).
TEST_P(AccountsEngineTest, TaxesAreReadInOrderAndSummedWhole)
{
    // The settings are written after m_engine has started, so only the Restarted engine below
    // reads them.
    WriteSetting("Accounts", "NumOfTax", "2");
    WriteSetting("Accounts", "StartXPos", "250");
    WriteSetting("Accounts", "INVHeader", "RC");
    WriteSetting("AccountTax", "TaxName1", "GST");
    WriteSetting("AccountTax", "TaxPercent1", "7");
    WriteSetting("AccountTax", "TaxName2", "Service");
    WriteSetting("AccountTax", "TaxPercent2", "10");
    const auto engine = Restarted();
    ASSERT_EQ(engine->GetTaxes().size(), 2u);
    EXPECT_EQ(engine->GetTaxes()[0].name, "GST");
    EXPECT_EQ(engine->GetTaxes()[1].percent, 10);
    EXPECT_EQ(engine->GetTotalTaxPercent(), 17);
    EXPECT_EQ(engine->GetStartXPos(), 250);
    EXPECT_EQ(engine->GetINVHeader(), "RC");

    // Each percent fits a byte but the sum does not: 200 + 100 = 300.
    WriteSetting("AccountTax", "TaxPercent1", "200");
    WriteSetting("AccountTax", "TaxPercent2", "100");
    // This rereads the taxes without a restart, so the new percents count at once.
    engine->LoadTaxes(); // what saving the tax settings does
    EXPECT_EQ(engine->GetTotalTaxPercent(), 300);
}

// Each comma-separated piece is read as strtol would read it: leading spaces and a sign are
// allowed, and reading stops at the first non-digit. An empty piece gives 0, the empty piece after
// a trailing comma is dropped, and out-of-range values clamp to the qint32 limits.
TEST(AccountsDefaultTypes, ParsedAsStrtolReadsEachPiece)
{
    const struct
    {
        const char *text;
        std::vector<qint32> ids;
    } cases[] = {
        {"", {}},        {",,", {0, 0}},
        {"2,5", {2, 5}}, {"2,5,", {2, 5}},
        {"3", {3}},      {" 7x, -3,+4,", {7, -3, 4}},
        {"abc,", {0}},   {"99999999999,-99999999999,", {2147483647, -2147483647 - 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CAccountsManager::ParseDefaultAccountTypes(c.text), c.ids) << c.text;
}

TEST_P(AccountsEngineTest, DefaultAccountTypesSurviveARestart)
{
    // The list is saved as "1,4,9,", with a trailing comma, which the parser drops again on
    // reading.
    m_engine.SetDefaultAccountTypes({1, 4, 9});
    EXPECT_EQ(m_engine.GetDefaultAccountTypes(), (std::vector<qint32>{1, 4, 9}));
    EXPECT_TRUE(m_folder.ReadFile("General.ini").contains("DefAcctType=1,4,9,"));
    EXPECT_EQ(Restarted()->GetDefaultAccountTypes(), (std::vector<qint32>{1, 4, 9}));
    // Saving an empty list must also survive the restart as empty, not as a single 0.
    m_engine.SetDefaultAccountTypes({});
    EXPECT_TRUE(Restarted()->GetDefaultAccountTypes().empty());
}

TEST_P(AccountsEngineTest, FirstRecordAndItemsAreNumberedFromOne)
{
    // Item IDs count across the whole AccountsItem table, so here they are 1 and 2.
    CAccountsItem record = Record("INV00000001", At(2026, 3, 12, 9, 15),
                                  {{0, "Scaling", 1, 50.0}, {0, "X-ray", 2, 35.5}});
    ASSERT_EQ(m_engine.AddAccount(record), 0);
    EXPECT_EQ(record.AccountsID, 1);
    EXPECT_EQ(m_engine.GetLastAccountsID(), 1);
    // MainRows joins the columns with '|'. Amounts print as stored, so 50.0 shows as 50 and 35.5
    // is kept whole.
    EXPECT_EQ(MainRows("SELECT \"AccountsID\", \"AccountsItemID\", \"Description\", \"Type\", "
                       "\"AmountPaid\" FROM \"AccountsItem\" ORDER BY \"AccountsItemID\""),
              QStringList({"1|1|Scaling|1|50", "1|2|X-ray|2|35.5"}));

    CAccountsItem read;
    // The pre-filled item shows that GetAccount appends, so the stored items start at index 1.
    read.items.push_back({99, "kept", 9, 1.0});
    EXPECT_EQ(m_engine.GetAccount(1, read), 0);
    EXPECT_EQ(read.ReferenceNum, "INV00000001");
    EXPECT_EQ(read.DateTime, At(2026, 3, 12, 9, 15));
    EXPECT_EQ(read.CustomerName, "Tan Ah Kow");
    ASSERT_EQ(read.items.size(), 3u) << "items are appended";
    EXPECT_EQ(read.items[1].Description, "Scaling");
    EXPECT_EQ(read.items[2].AccountsItemID, 2);
    // A fresh engine recovers the last record ID from the table, not from memory.
    EXPECT_EQ(Restarted()->GetLastAccountsID(), 1);
}

// Another PC on the same database adds rows this engine's counters have not seen.
TEST_P(AccountsEngineTest, TwoProgramsOnOneDatabaseNeverShareAnID)
{
    const auto other = Restarted();
    std::vector<qint32> ids;
    // The engines alternate, so each ID must come from the rows already stored: 1 and 4 from
    // m_engine, 2 and 3 from the other engine, with no gaps or repeats.
    for (CAccountsManager *engine : {&m_engine, other.get(), other.get(), &m_engine}) {
        CAccountsItem record = Record("R", At(2026, 3, 12), {{0, "a", 1, 1}, {0, "b", 1, 2}});
        ASSERT_EQ(engine->AddAccount(record), 0);
        ids.push_back(record.AccountsID);
    }
    EXPECT_EQ(ids, (std::vector<qint32>{1, 2, 3, 4}));
    ASSERT_EQ(other->AddPaymentType("Cash"), 0);
    ASSERT_EQ(m_engine.AddPaymentType("NETS"), 0);
    // Cash took ID 1 through the other engine. m_engine's map starts at 2 because it holds only
    // NETS, the entry it added itself.
    EXPECT_EQ(m_engine.GetPaymentTypes().begin()->first, 2);
    // Four records of two items each give 8 rows, all with distinct item IDs.
    EXPECT_EQ(MainRows("SELECT COUNT(DISTINCT \"AccountsItemID\"), COUNT(*) FROM \"AccountsItem\""),
              QStringList({"8|8"}));
}

TEST_P(AccountsEngineTest, UpdateReplacesTheItemsWithNewIDs)
{
    // Record A takes items 1 and 2, and B takes item 3.
    const qint32 first = Add(Record("A", At(2026, 3, 12), {{0, "a1", 1, 1}, {0, "a2", 1, 2}}));
    Add(Record("B", At(2026, 3, 12), {{0, "b1", 1, 3}}));
    CAccountsItem changed = Record("A2", At(2026, 3, 11), {{0, "n1", 2, 4}, {0, "n2", 3, 5}});
    changed.AccountsID = first;
    // The old items 1 and 2 are removed, and n1 and n2 are added as 4 and 5 after B's item 3.
    ASSERT_EQ(m_engine.UpdateAccount(changed), 0);
    EXPECT_EQ(MainRows("SELECT \"AccountsID\", \"AccountsItemID\", \"Description\" FROM "
                       "\"AccountsItem\" ORDER BY \"AccountsItemID\""),
              QStringList({"2|3|b1", "1|4|n1", "1|5|n2"}));
    CAccountsItem read;
    // The result is not checked here; only the rewritten header fields are.
    m_engine.GetAccount(first, read);
    EXPECT_EQ(read.ReferenceNum, "A2");
    EXPECT_EQ(read.DateTime, At(2026, 3, 11));
}

// Items without their record were orphans that no search shows.
TEST_P(AccountsEngineTest, UpdateOfAMissingRecordWritesNothing)
{
    Add(Record("A", At(2026, 3, 12)));
    CAccountsItem ghost = Record("Ghost", At(2026, 3, 12), {{0, "x", 1, 9}});
    ghost.AccountsID = 42;
    // Updating ID 42, which has no record, still returns 0 but must not insert its items as
    // orphans.
    EXPECT_EQ(m_engine.UpdateAccount(ghost), 0);
    EXPECT_EQ(MainRows("SELECT \"AccountsID\" FROM \"AccountsItem\""), QStringList({"1"}));
    EXPECT_EQ(MainRows("SELECT \"ReferenceNum\" FROM \"Accounts\""), QStringList({"A"}));
}

TEST_P(AccountsEngineTest, VoidMarksTheRecordOnce)
{
    Add(Record("INV7", At(2026, 3, 12), {{0, "a", 1, 1}, {0, "b", 1, 2}}));
    // VoidAccount takes an item ID. Items 1 and 2 both belong to record 1, and the second call
    // must not append " [Void]" again.
    EXPECT_EQ(m_engine.VoidAccount(1), 0);
    EXPECT_EQ(m_engine.VoidAccount(2), 0);
    EXPECT_EQ(m_engine.VoidAccount(77), 0) << "an unknown item changes nothing";
    EXPECT_EQ(MainRows("SELECT \"ReferenceNum\" FROM \"Accounts\""), QStringList({"INV7 [Void]"}));
    // The lookup ignores case but compares the whole text, so only the voided form finds record 1.
    EXPECT_EQ(m_engine.GetAccountsIDByRefNum("inv7"), 0) << "the voided number is another text";
    EXPECT_EQ(m_engine.GetAccountsIDByRefNum("inv7 [VOID]"), 1);
}

TEST_P(AccountsEngineTest, DeletingTheLastItemKeepsTheRecord)
{
    Add(Record("INV00000001", At(2026, 3, 12)));
    EXPECT_EQ(m_engine.GetAccountsIDByItemID(1), 1);
    // Deleting the only item drops the item-to-record link but keeps the record and its number.
    EXPECT_EQ(m_engine.DeleteAccountsItem(1), 0);
    EXPECT_EQ(m_engine.GetAccountsIDByItemID(1), 0);
    EXPECT_EQ(m_engine.GetAccountsIDByRefNum("inv00000001"), 1);
    const auto found = Query(Everything());
    ASSERT_EQ(found.size(), 1u);
    // The record still comes back from a query, with no items.
    EXPECT_TRUE(found[0].items.empty());
}

TEST_P(AccountsEngineTest, QueryPeriods)
{
    // The records sit on both sides of each day and month boundary around 12 March 2026.
    const struct
    {
        QDateTime when;
        const char *ref;
    } records[] = {
        {At(2026, 2, 28, 23, 59, 59), "LastMonth"}, {At(2026, 3, 1, 0, 0), "MonthStart"},
        {At(2026, 3, 11, 23, 59), "Yesterday"},     {At(2026, 3, 12, 0, 0), "TodayStart"},
        {At(2026, 3, 12, 23, 59, 59), "TodayEnd"},  {At(2026, 3, 13, 0, 0), "Tomorrow"},
        {At(2026, 4, 1, 0, 0), "NextMonth"},
    };
    for (const auto &r : records)
        Add(Record(r.ref, r.when));
    // The clock is set after the adds. Today and CurrentMonth are measured from 00:05 on 12 March.
    m_clock.Set(At(2026, 3, 12, 0, 5));

    // Every filter is opened through Everything, and only the type and the dates change. Today and
    // CurrentMonth get empty dates.
    const auto refs = [&](quint8 type, QDateTime start = {}, QDateTime end = {}) {
        CAccountsQuery query = Everything();
        query.QueryType = type;
        query.StartDate = start;
        query.EndDate = end;
        QStringList found;
        for (const CAccountsItem &record : Query(query))
            found << record.ReferenceNum;
        return found;
    };
    EXPECT_EQ(refs(CAccountsQuery::Today), QStringList({"TodayStart", "TodayEnd"}));
    // CurrentMonth covers the whole month, so Tomorrow on the 13th is found but NextMonth on 1
    // April is not.
    EXPECT_EQ(refs(CAccountsQuery::CurrentMonth),
              QStringList({"MonthStart", "Yesterday", "TodayStart", "TodayEnd", "Tomorrow"}));
    // Only the dates of start and end count, both days whole.
    EXPECT_EQ(refs(CAccountsQuery::Customized, At(2026, 3, 12, 18, 0), At(2026, 3, 12, 6, 0)),
              QStringList({"TodayStart", "TodayEnd"}));
    // A type value with no named constant here gives the same whole-day range as Customized. The
    // 28th reaches 23:59:59 and the 1st starts at 00:00.
    EXPECT_EQ(refs(7, At(2026, 2, 28, 23, 59), At(2026, 3, 1, 0, 0)),
              QStringList({"LastMonth", "MonthStart"}));
    // A start after the end finds nothing, whatever the times of day.
    EXPECT_TRUE(refs(CAccountsQuery::Customized, At(2026, 3, 14), At(2026, 3, 13)).isEmpty());
}

TEST_P(AccountsEngineTest, QueryFilters)
{
    CAccountsItem a = Record("A", At(2026, 3, 12), {{0, "a1", 1, 10}, {0, "a2", 2, 20}});
    // The records differ in one field per filter: A is on book 3, B is on book 0 with payment type
    // 256, and C is on book -1 with an item of type 300.
    a.ApptBookID = 3;
    a.CustomerName = "Lim Siew Ling";
    CAccountsItem b = Record("B", At(2026, 3, 12), {{0, "b1", 3, 30}});
    b.PaymentType = 256; // once stored in a byte as 0, which is "every payment type"
    b.CustomerName = "Ong";
    CAccountsItem c = Record("C", At(2026, 3, 12), {{0, "c1", 300, 40}});
    c.ApptBookID = -1;
    for (const CAccountsItem &record : {a, b, c})
        Add(record);

    // Each row reads "reference:descriptions", so one string shows both which records came back
    // and which items.
    const auto found = [&](const std::function<void(CAccountsQuery &)> &set) {
        // Type 300 is listed so that C's item passes the type filter by default.
        CAccountsQuery query = Everything({1, 2, 3, 300});
        set(query);
        QStringList rows;
        for (const CAccountsItem &record : Query(query)) {
            QStringList items;
            for (const CAccountsSubItem &item : record.items)
                items << item.Description;
            rows << record.ReferenceNum + QLatin1Char(':') + items.join(QLatin1Char(','));
        }
        return rows;
    };
    EXPECT_EQ(found([](CAccountsQuery &) {}), QStringList({"A:a1,a2", "B:b1", "C:c1"}));
    EXPECT_EQ(found([](CAccountsQuery &q) { q.ApptBookID = 3; }), QStringList({"A:a1,a2"}));
    // Book 0 matches only B. C's -1 and A's 3 are not taken as book 0.
    EXPECT_EQ(found([](CAccountsQuery &q) { q.ApptBookID = 0; }), QStringList({"B:b1"}));
    // Payment type 256 must be compared whole, or it would become 0 and match every record.
    EXPECT_EQ(found([](CAccountsQuery &q) { q.PaymentType = 256; }), QStringList({"B:b1"}));
    EXPECT_EQ(found([](CAccountsQuery &q) { q.PaymentType = 1; }),
              QStringList({"A:a1,a2", "C:c1"}));
    // The customer name must match whole, ignoring case, so "Lim" alone finds nothing.
    EXPECT_EQ(found([](CAccountsQuery &q) { q.CustomerName = "LIM SIEW LING"; }),
              QStringList({"A:a1,a2"}));
    EXPECT_TRUE(found([](CAccountsQuery &q) { q.CustomerName = "Lim"; }).isEmpty());
    // Records whose items are all of other types still come back, without items.
    EXPECT_EQ(found([](CAccountsQuery &q) {
                  // The type filter drops items, not records. A keeps only a2, and B comes back
                  // empty.
                  q.AccountTypes = {2, 300};
              }),
              QStringList({"A:a2", "B:", "C:c1"}));
    EXPECT_EQ(found([](CAccountsQuery &q) { q.AccountTypes = {}; }),
              QStringList({"A:", "B:", "C:"}));

    // One default record is already in the vector, so 1 + 3 found gives 4.
    std::vector<CAccountsItem> kept(1);
    EXPECT_EQ(m_engine.QueryAccounts(Everything(), kept), 0);
    EXPECT_EQ(kept.size(), 4u) << "results are appended";
}

// Items of one record need not lie together: a rewrite gives them IDs after other records'.
TEST_P(AccountsEngineTest, QueryMergesInterleavedItems)
{
    // Records A, B and C take items 1, 2 and 3 in turn.
    Add(Record("A", At(2026, 3, 12), {{0, "a1", 1, 1}}));
    Add(Record("B", At(2026, 3, 12), {{0, "b1", 1, 2}}));
    Add(Record("C", At(2026, 3, 12), {{0, "c1", 1, 3}}));
    CAccountsItem a = Record("A", At(2026, 3, 12), {{0, "a2", 1, 4}, {0, "a3", 2, 5}});
    a.AccountsID = 1;
    // A's items are rewritten as 4 and 5, which places them after C's item 3.
    ASSERT_EQ(m_engine.UpdateAccount(a), 0);
    // Item 2 is B's, so B is left with no items.
    ASSERT_EQ(m_engine.DeleteAccountsItem(2), 0);
    const auto found = Query(Everything());
    ASSERT_EQ(found.size(), 3u);
    ASSERT_EQ(found[0].items.size(), 2u);
    EXPECT_EQ(found[0].items[0].Description, "a2");
    EXPECT_EQ(found[0].items[1].AccountsItemID, 5);
    // B still appears between A and C, with no items.
    EXPECT_TRUE(found[1].items.empty());
    ASSERT_EQ(found[2].items.size(), 1u);
    EXPECT_EQ(found[2].items[0].Description, "c1");
}

TEST_P(AccountsEngineTest, ListsAddUpdateAndDeleteTheFirstEntry)
{
    EXPECT_EQ(m_engine.AddPaymentType("Cash"), 0);
    // Names may repeat. Each add gets the next ID, so Cash appears as both 1 and 2.
    EXPECT_EQ(m_engine.AddPaymentType("Cash"), 0);
    EXPECT_EQ(m_engine.GetPaymentTypes(), (std::map<qint32, QString>{{1, "Cash"}, {2, "Cash"}}));

    // An ID without a row: the entry exists in memory only.
    EXPECT_EQ(m_engine.UpdateAccountsType(9, "Ghost"), 0);
    // The map gains ID 9 even though no row was written.
    EXPECT_EQ(m_engine.GetAccountTypes().at(9), "Ghost");
    EXPECT_TRUE(MainRows("SELECT * FROM \"AccountsType\"").isEmpty());

    // Two rows with one ID (an older database): only the first in table order goes.
    ASSERT_TRUE(Database::Exec(
        Database::MainSource, "INSERT INTO \"AccountsDesc\" (\"AccountsDescID\", \"AccountsDesc\") "
                              "VALUES (4, 'first'), (4, 'second'), (5, 'other')"));
    // A restart is needed so the engine loads all three inserted rows.
    const auto engine = Restarted();
    ASSERT_EQ(engine->GetAccountsDescs().size(), 3u);
    // Only the first row with ID 4 in table order is renamed, and "second" keeps its text.
    EXPECT_EQ(engine->UpdateAccountsDesc(4, "renamed"), 0);
    EXPECT_EQ(MainRows("SELECT \"AccountsDesc\" FROM \"AccountsDesc\" ORDER BY \"AccountsDesc\""),
              QStringList({"other", "renamed", "second"}));
    // The delete likewise removes only "renamed", leaving the other row with ID 4.
    EXPECT_EQ(engine->DeleteAccountsDesc(4), 0);
    EXPECT_EQ(MainRows("SELECT \"AccountsDesc\" FROM \"AccountsDesc\" ORDER BY \"AccountsDesc\""),
              QStringList({"other", "second"}));
    ASSERT_EQ(engine->GetAccountsDescs().size(), 2u);
    // In memory, the surviving duplicate now leads the list.
    EXPECT_EQ(engine->GetAccountsDescs()[0].text, "second");
    EXPECT_EQ(engine->AddAccountsDesc("new"), 0);
    // The new ID is 6, one above the largest ID in the table, which is 5.
    EXPECT_EQ(engine->GetAccountsDescs().back().id, 6);
    // Deleting an unknown ID is no error and returns 0.
    EXPECT_EQ(engine->DeleteAccountsType(12345), 0) << "an unknown ID is no error";
}

// Before a list entry is deleted the user is told how many records use it.
TEST_P(AccountsEngineTest, RecordsUsingAListEntryAreCounted)
{
    ASSERT_EQ(m_engine.AddAccountsDesc("Scaling"), 0); // 1
    ASSERT_EQ(m_engine.AddAccountsDesc("Filling"), 0); // 2
    // Two items of one record count it once.
    Add(Record("A", At(2026, 3, 12), {{0, "Scaling", 1, 1}, {0, "Scaling", 2, 2}}));
    Add(Record("B", At(2026, 3, 12), {{0, "Scaling", 2, 1}}));
    // Descriptions are compared by exact text. The lowercase "scaling" does not count toward
    // description 1, so that case gives 2, not 3.
    CAccountsItem nets = Record("C", At(2026, 3, 12), {{0, "scaling", 3, 1}});
    nets.PaymentType = 2;
    Add(nets);
    using List = CAccountsManager::ReferenceList;
    struct Case
    {
        List list;
        qint32 id;
        int count;
    } cases[] = {
        {List::AccountTypes, 2, 2}, {List::AccountTypes, 3, 1}, {List::AccountTypes, 9, 0},
        {List::PaymentTypes, 1, 2}, {List::PaymentTypes, 2, 1}, {List::Descriptions, 1, 2},
        {List::Descriptions, 2, 0}, {List::Descriptions, 7, 0},
    };
    // Each case counts records, not items: type 2 appears in A twice-removed items and B, yet
    // counts 2.
    for (const Case &c : cases)
        EXPECT_EQ(m_engine.CountRecordsUsing(c.list, c.id), c.count) << int(c.list) << " " << c.id;
    BreakTable("AccountsItem");
    // A failed count returns -1 rather than 0, so it cannot be read as "unused".
    EXPECT_EQ(m_engine.CountRecordsUsing(List::AccountTypes, 2), -1);
    // The failure also produces exactly one notice.
    EXPECT_EQ(m_notices.Texts().size(), 1) << "the user is told why";
}

// A deleted type's ID came back after a restart, and old items then showed the new type's name.
TEST_P(AccountsEngineTest, NewListIDsStayAboveTheIDsRecordsReferTo)
{
    ASSERT_EQ(m_engine.AddAccountsType("Consultation"), 0);
    ASSERT_EQ(m_engine.AddAccountsType("Scaling"), 0);
    ASSERT_EQ(m_engine.AddPaymentType("Cash"), 0);
    ASSERT_EQ(m_engine.AddPaymentType("NETS"), 0);
    // The record refers to type 2 and payment type 2, which are deleted next.
    CAccountsItem record = Record("A", At(2026, 3, 12), {{0, "x", 2, 1}});
    record.PaymentType = 2;
    Add(record);
    ASSERT_EQ(m_engine.DeleteAccountsType(2), 0);
    ASSERT_EQ(m_engine.DeletePaymentType(2), 0);

    // After a restart the engine cannot take the highest ID from its lists alone, since 2 is gone
    // from them. The record that still uses 2 keeps the new entries at 3.
    const auto engine = Restarted();
    ASSERT_EQ(engine->AddAccountsType("Whitening"), 0);
    ASSERT_EQ(engine->AddPaymentType("Cheque"), 0);
    EXPECT_EQ(engine->GetAccountTypes(),
              (std::map<qint32, QString>{{1, "Consultation"}, {3, "Whitening"}}));
    EXPECT_EQ(engine->GetPaymentTypes(), (std::map<qint32, QString>{{1, "Cash"}, {3, "Cheque"}}));
}

TEST_P(AccountsEngineTest, TimeSlotsAreSeededAndSet)
{
    // The pre-filled slot shows that GetTimeSlots replaces the vector's content rather than
    // appending.
    std::vector<CAccountTimingItem> slots{CAccountTimingItem{}};
    m_engine.GetTimeSlots(slots);
    ASSERT_EQ(slots.size(), 3u) << "the earlier content is replaced";
    // The three seeded rows are 0 to 2 and cover the day without gaps.
    const QStringList expected{"0 Morning 00:00-11:59", "1 Afternoon 12:00-17:59",
                               "2 Night 18:00-23:59"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QStringLiteral("%1 %2 %3-%4")
                      .arg(slots[i].TimeSlotID)
                      .arg(slots[i].TimeSlotDesc, slots[i].FromTime.toString("HH:mm"),
                           slots[i].ToTime.toString("HH:mm")),
                  expected[i]);

    const auto t = [](int h, int m) { return AccountsTimeOfDay(QTime(h, m)); };
    // The arguments come in from/to pairs for slots 0, 1 and 2. The third pair, 19:00 to 02:00,
    // runs past midnight.
    m_engine.SetTimeSlots(t(8, 0), t(12, 0), t(12, 0), t(18, 0), t(19, 0), t(2, 0));
    m_engine.GetTimeSlots(slots);
    EXPECT_EQ(slots[2].FromTime, t(19, 0));
    EXPECT_EQ(slots[2].ToTime, t(2, 0));
    std::vector<CAccountTimingItem> reloaded;
    Restarted()->GetTimeSlots(reloaded);
    ASSERT_EQ(reloaded.size(), 3u);
    EXPECT_EQ(reloaded[0].FromTime, t(8, 0));
    EXPECT_EQ(reloaded[1].ToTime, t(18, 0));
    EXPECT_EQ(reloaded[2].ToTime, t(2, 0));
}

TEST_P(AccountsEngineTest, SetTimeSlotsChangesOnlyTheRowsThereAre)
{
    // Only rows 0 and 1 remain before the engine starts.
    ASSERT_TRUE(Database::Exec(Database::MainSource,
                               "DELETE FROM \"AccountTimeSettings\" WHERE \"TimeSlotID\" = 2"));
    const auto engine = Restarted();
    const auto t = [](int h, int m) { return AccountsTimeOfDay(QTime(h, m)); };
    // Six times are passed, but only the two existing rows are updated and no row 2 is inserted.
    engine->SetTimeSlots(t(7, 0), t(11, 0), t(11, 1), t(16, 0), t(16, 1), t(22, 0));
    std::vector<CAccountTimingItem> slots;
    engine->GetTimeSlots(slots);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].FromTime, t(7, 0));
    EXPECT_EQ(slots[1].ToTime, t(16, 0));
    EXPECT_EQ(MainRows("SELECT \"TimeSlotID\" FROM \"AccountTimeSettings\""),
              QStringList({"0", "1"}));
}

TEST(AccountsTimeSlot, HoldsItsMinutesBothEndsIncludedAndRunsOverMidnight)
{
    // Only hours and minutes are given, so each end stands for a whole minute.
    const auto slot = [](int fh, int fm, int th, int tm) {
        CAccountTimingItem item;
        item.FromTime = AccountsTimeOfDay(QTime(fh, fm));
        item.ToTime = AccountsTimeOfDay(QTime(th, tm));
        return item;
    };
    const struct
    {
        CAccountTimingItem slot;
        QTime time;
        // When the end lies before the start, the slot runs over midnight. A time such as 02:00:30
        // still falls in the last minute of 19:00-02:00, and a default slot holds not even 00:00.
        bool holds;
    } cases[] = {
        {slot(8, 0, 12, 0), QTime(12, 0, 59), true}, {slot(8, 0, 12, 0), QTime(7, 59), false},
        {slot(8, 0, 12, 0), QTime(8, 0), true},      {slot(12, 0, 18, 0), QTime(18, 0, 59), true},
        {slot(12, 0, 18, 0), QTime(18, 1), false},   {slot(19, 0, 2, 0), QTime(1, 0), true},
        {slot(19, 0, 2, 0), QTime(23, 59), true},    {slot(19, 0, 2, 0), QTime(19, 0), true},
        {slot(19, 0, 2, 0), QTime(2, 0, 30), true},  {slot(19, 0, 2, 0), QTime(2, 1), false},
        {slot(19, 0, 2, 0), QTime(18, 59), false},   {CAccountTimingItem{}, QTime(0, 0), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.slot.Holds(c.time), c.holds)
            << c.slot.FromTime.toString("HH:mm").toStdString() << "-"
            << c.slot.ToTime.toString("HH:mm").toStdString() << " at "
            << c.time.toString().toStdString();
}

// A record and its items go together: a failure at the items once left the record behind.
TEST_P(AccountsEngineTest, AFailedStatementChangesNeitherTablesNorMemory)
{
    Add(Record("A", At(2026, 3, 12), {{0, "a1", 1, 1}}));
    ASSERT_EQ(m_engine.AddAccountsType("Scaling"), 0);
    const QStringList accounts = MainRows("SELECT * FROM \"Accounts\"");

    // With the items table gone, a record could be written without its items, so every step below
    // must roll back.
    BreakTable("AccountsItem");
    CAccountsItem record = Record("B", At(2026, 3, 12), {{0, "b1", 1, 2}});
    // 902 is the failure result. The record's ID stays 0, so no ID was handed out.
    EXPECT_EQ(m_engine.AddAccount(record), 902);
    EXPECT_EQ(record.AccountsID, 0);
    CAccountsItem changed = Record("A-changed", At(2026, 3, 12), {{0, "x", 1, 3}});
    changed.AccountsID = 1;
    EXPECT_EQ(m_engine.UpdateAccount(changed), 902);
    EXPECT_EQ(m_engine.DeleteAccountsItem(1), 902);
    MendTable("AccountsItem");
    // The Accounts rows match the snapshot taken before the failures, byte for byte.
    EXPECT_EQ(MainRows("SELECT * FROM \"Accounts\""), accounts);
    EXPECT_EQ(MainRows("SELECT \"AccountsItemID\", \"Description\" FROM \"AccountsItem\""),
              QStringList({"1|a1"}));
    // The failed add must not advance the in-memory last ID either.
    EXPECT_EQ(m_engine.GetLastAccountsID(), 1);
    ASSERT_FALSE(m_notices.Texts().isEmpty()) << "the user is told";

    BreakTable("AccountsType");
    EXPECT_EQ(m_engine.AddAccountsType("Whitening"), 902);
    EXPECT_EQ(m_engine.UpdateAccountsType(1, "Renamed"), 902);
    EXPECT_EQ(m_engine.DeleteAccountsType(1), 902);
    MendTable("AccountsType");
    // The failed add, rename and delete leave the in-memory types unchanged.
    EXPECT_EQ(m_engine.GetAccountTypes(), (std::map<qint32, QString>{{1, "Scaling"}}));

    BreakTable("AccountTimeSettings");
    const auto t = [](int h, int m) { return AccountsTimeOfDay(QTime(h, m)); };
    // SetTimeSlots returns nothing, so the failure can only be seen in what GetTimeSlots gives
    // afterwards.
    m_engine.SetTimeSlots(t(1, 0), t(2, 0), t(3, 0), t(4, 0), t(5, 0), t(6, 0));
    MendTable("AccountTimeSettings");
    std::vector<CAccountTimingItem> slots;
    m_engine.GetTimeSlots(slots);
    // The slot still starts at 00:00, so memory was not changed either.
    EXPECT_EQ(slots[0].FromTime, t(0, 0));

    // The next record gets the IDs the failed one would have had.
    record = Record("B", At(2026, 3, 12), {{0, "b1", 1, 2}});
    ASSERT_EQ(m_engine.AddAccount(record), 0);
    // Record ID 2 and item ID 2 follow directly after the first record, so the failures used up no
    // IDs.
    EXPECT_EQ(record.AccountsID, 2);
    EXPECT_EQ(MainRows("SELECT \"AccountsItemID\" FROM \"AccountsItem\" ORDER BY 1"),
              QStringList({"1", "2"}));
    EXPECT_EQ(m_engine.AddAccountsType("Whitening"), 0);
    // The failed type add did not use up ID 2 either.
    EXPECT_EQ(m_engine.GetAccountTypes().rbegin()->first, 2);
}

TEST(AccountsEngine, UnreachableDatabaseFailsInitWith902AndSaysWhy)
{
    vexa::test::TempDataFolder folder;
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    // The database path points into a directory that does not exist, so opening it fails.
    folder.WriteFile("General.ini", "[Database]\nVexaMainDatabase="
                                        + folder.File("missing/dir/VexaMain.db").toUtf8() + "\n");
    Database::ReloadConfig();
    CAccountsManager engine;
    // Init reports the failure as 902 and gives exactly one notice saying why.
    EXPECT_EQ(engine.Init(), 902);
    EXPECT_EQ(notices.Texts().size(), 1);
    // The notifier, the resource handler and the database settings are shared global state, so
    // they are reset here and later tests start clean.
    vexa::platform::Notifier::Install(nullptr);
    CResourceHandler::Release();
    Database::ReloadConfig();
}

} // namespace
