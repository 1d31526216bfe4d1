// A medical certificate is a legal document: each one must carry its own number, keep exactly
// what was issued, be found again by the patient's name or identity number, and stay on record
// once voided. The counter must never hand out one number twice, also when a save fails.
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "support/backend.h"
#include "tools/accountsmanager.h"
#include "toolsenginetest.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using vexa::platform::Database;

namespace {

QDateTime At(int y, int m, int d, int h = 9, int min = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Fills every field a document can carry, both the day span and the start and end times, so the
// test of each kind can see which fields the engine keeps for each Type. RefNum is passed through
// as given, and Issue overwrites it.
CMCItem Document(quint8 type, const QString &patient, const QString &nric, const QString &ref)
{
    CMCItem item;
    item.ApptBkID = 2;
    item.Type = type;
    item.PatientName = patient;
    item.NRIC = nric;
    item.RefNum = ref;
    item.Date = At(2026, 3, 12);
    item.NumOfDays = 3;
    item.FromDate = At(2026, 3, 12);
    item.ToDate = At(2026, 3, 14);
    item.StartTime = "9am";
    item.EndTime = "11.30am";
    return item;
}

class MCEngineTest : public ToolsEngineTest<CAccountsManager>
{
protected:
    // Reads the counter through the engine rather than from the table, so GetCompanyMCInfo is
    // checked as well. Starting from -1 means a value that was never read shows up instead of
    // passing as a number.
    qint32 Counter()
    {
        QString name;
        qint32 counter = -1;
        EXPECT_EQ(m_engine.GetCompanyMCInfo(name, counter), 0);
        return counter;
    }
    void SetCounter(int value)
    {
        // The UPDATE has no WHERE clause, so it relies on the table holding exactly one row, which
        // ANewDatabaseNumbersFromOne checks.
        ASSERT_TRUE(Database::Exec(Database::MainSource,
                                   "UPDATE \"CompanyMC\" SET \"CurInvNum\" = ?", {value}));
    }
    // Saves a document numbered from the counter, as the certificate dialog does.
    void Issue(CMCItem item)
    {
        // The counter is read before saving and formatted to at least four digits: 7 gives
        // MC-0007, while 12345 goes past the width and gives MC-12345. Nothing here advances the
        // counter, so AddMC has to advance it itself.
        item.RefNum = QString::asprintf("MC-%04d", Counter());
        ASSERT_EQ(m_engine.AddMC(item), 0);
    }
    std::vector<CMCItem> All()
    {
        // The tests index the result in issue order: items[0] is the first document saved.
        std::vector<CMCItem> items;
        EXPECT_EQ(m_engine.GetAllMCs(items), 0);
        return items;
    }
    QStringList Found(const QString &name, const QString &nric)
    {
        std::vector<CMCItem> items;
        EXPECT_EQ(m_engine.SearchMCs(name, nric, items), 0);
        // Search results are reduced to their reference numbers, so each case compares as one
        // ordered list.
        QStringList refs;
        for (const CMCItem &item : items)
            refs << item.RefNum;
        return refs;
    }
};
// Runs every test of this fixture once on each database backend.
VEXA_INSTANTIATE_ON_BACKENDS(MCEngineTest);

// A new database used to number every document MC-0000 and never move on: its counter table
// was empty. It now starts with its one row at 1.
TEST_P(MCEngineTest, ANewDatabaseNumbersFromOne)
{
    // A fresh database reads 1 before anything is issued. Two issues then give MC-0001 and MC-0002
    // and leave the counter at 3.
    EXPECT_EQ(Counter(), 1);
    Issue(Document(CMCItem::MedicalCertificate, "Tan Ah Kow", "S1234567A", {}));
    Issue(Document(CMCItem::MedicalCertificate, "Lim Bee Leng", "S7654321B", {}));
    const std::vector<CMCItem> items = All();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].RefNum, "MC-0001");
    EXPECT_EQ(items[1].RefNum, "MC-0002");
    // MCId grows with each save and starts above zero, so ids follow issue order.
    EXPECT_LT(items[0].MCId, items[1].MCId);
    EXPECT_GT(items[0].MCId, 0);
    EXPECT_EQ(Counter(), 3);

    // A restart does not add a second counter row.
    CAccountsManager again;
    // A second manager's Init runs start-up again on the same database; it has to find the
    // existing counter row rather than insert another one.
    ASSERT_EQ(again.Init(), 0);
    int rows = 0;
    ASSERT_TRUE(Database::Select(Database::MainSource, "SELECT COUNT(*) FROM \"CompanyMC\"", {},
                                 [&](const QSqlQuery &q) {
                                     // Returning false stops the walk after the first row, which
                                     // holds the single COUNT value.
                                     rows = q.value(0).toInt();
                                     return false;
                                 }));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(Counter(), 3);
}

TEST_P(MCEngineTest, CounterSevenSavesMC0007AndBecomesEight)
{
    // No document exists yet, but the first one is numbered MC-0007, so the number comes from the
    // stored counter and not from a count of rows.
    SetCounter(7);
    Issue(Document(CMCItem::MedicalCertificate, "Tan Ah Kow", "S1234567A", {}));
    EXPECT_EQ(All().at(0).RefNum, "MC-0007");
    EXPECT_EQ(Counter(), 8);
    SetCounter(12345);
    // A time chit draws from the same counter as a certificate.
    Issue(Document(CMCItem::TimeChit, "Tan Ah Kow", "S1234567A", {}));
    EXPECT_EQ(All().at(1).RefNum, "MC-12345");
}

TEST_P(MCEngineTest, EachKindKeepsOnlyWhatItPrints)
{
    Issue(Document(CMCItem::MedicalCertificate, "Tan Ah Kow", "S1234567A", {}));
    Issue(Document(CMCItem::TimeChit, "Lim Bee Leng", "", {}));
    const std::vector<CMCItem> items = All();
    ASSERT_EQ(items.size(), 2u);
    // The certificate keeps its day span, but its start and end times come back empty.
    const CMCItem &certificate = items[0];
    EXPECT_EQ(certificate.Type, CMCItem::MedicalCertificate);
    EXPECT_EQ(certificate.ApptBkID, 2);
    EXPECT_EQ(certificate.PatientName, "Tan Ah Kow");
    EXPECT_EQ(certificate.NRIC, "S1234567A");
    EXPECT_EQ(certificate.Date, At(2026, 3, 12));
    EXPECT_EQ(certificate.NumOfDays, 3);
    EXPECT_EQ(certificate.FromDate, At(2026, 3, 12));
    EXPECT_EQ(certificate.ToDate, At(2026, 3, 14));
    EXPECT_EQ(certificate.StartTime, "");
    EXPECT_EQ(certificate.EndTime, "");
    // The chit keeps its times and dates, but its day count comes back as 0, and its empty NRIC
    // stays empty.
    const CMCItem &chit = items[1];
    EXPECT_EQ(chit.Type, CMCItem::TimeChit);
    EXPECT_EQ(chit.NumOfDays, 0);
    EXPECT_EQ(chit.FromDate, At(2026, 3, 12));
    EXPECT_EQ(chit.ToDate, At(2026, 3, 14));
    EXPECT_EQ(chit.StartTime, "9am");
    EXPECT_EQ(chit.EndTime, "11.30am");
    EXPECT_EQ(chit.NRIC, "");

    // The patient's name lives in a column whose name holds a blank, as other programs read it.
    QStringList names;
    ASSERT_TRUE(Database::Select(Database::MainSource,
                                 "SELECT \"Patient Name\" FROM \"MC\" ORDER BY \"MCId\"", {},
                                 [&](const QSqlQuery &q) {
                                     // The callback returns true so the walk continues through
                                     // every row.
                                     names << q.value(0).toString();
                                     return true;
                                 }));
    EXPECT_EQ(names, (QStringList{"Tan Ah Kow", "Lim Bee Leng"}));
}

TEST_P(MCEngineTest, SearchMatchesWholeNamesOrNricsIgnoringCase)
{
    Issue(Document(CMCItem::MedicalCertificate, "Tan Ah Kow", "S1234567A", {}));        // MC-0001
    Issue(Document(CMCItem::TimeChit, "Lim Bee Leng", "S7654321B", {}));                // MC-0002
    Issue(Document(CMCItem::MedicalCertificate, "Tan Ah Kow Junior", "T0000001C", {})); // MC-0003
    Issue(Document(CMCItem::MedicalCertificate, "Someone Else", "s1234567a", {}));      // MC-0004
    const struct
    {
        const char *name, *nric;
        QStringList refs;
    } cases[] = {
        {"tan ah kow", "", {"MC-0001"}},                       // case aside, not "Junior"
        {"Tan", "", {}},                                       // no part of a name
        {"", "S1234567A", {"MC-0001", "MC-0004"}},             // NRIC in any case
        {"Tan Ah Kow", "S1234567A", {"MC-0001", "MC-0004"}},   // both on one row: once
        {"Lim Bee Leng", "T0000001C", {"MC-0002", "MC-0003"}}, // either criterion
        {"", "", {}},                                          // nothing asked, nothing found
    };
    // A name has to equal the stored name apart from case, and so does an NRIC. Either criterion
    // is enough for a match, and a row that matches both still appears only once. Two empty
    // criteria return nothing rather than everything. The expected refs are listed in issue order.
    for (const auto &c : cases)
        EXPECT_EQ(Found(c.name, c.nric), c.refs) << c.name << " / " << c.nric;
}

TEST_P(MCEngineTest, VoidedDocumentsStayOnRecord)
{
    Issue(Document(CMCItem::MedicalCertificate, "Tan Ah Kow", "S1234567A", {}));
    Issue(Document(CMCItem::TimeChit, "Lim Bee Leng", "S7654321B", {}));
    const qint32 first = All().at(0).MCId;
    // Voiding sets Type to Void rather than deleting the row. Voiding a second time, or giving an
    // id that does not exist, still returns 0 and posts no notice.
    EXPECT_EQ(m_engine.VoidMC(first), 0);
    EXPECT_EQ(m_engine.VoidMC(first), 0); // twice: still void
    EXPECT_EQ(m_engine.VoidMC(999), 0);   // unknown: nothing changes
    const std::vector<CMCItem> items = All();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Type, CMCItem::Void);
    EXPECT_EQ(items[1].Type, CMCItem::TimeChit);
    // The voided document can still be found by its name.
    EXPECT_EQ(Found("Tan Ah Kow", "").size(), 1);
    EXPECT_TRUE(m_notices.Texts().isEmpty());
}

TEST_P(MCEngineTest, AFailedSaveNeitherStoresNorAdvances)
{
    // Renaming the counter table makes every counter step fail while keeping its row, so the table
    // can be renamed back and its value checked.
    ASSERT_TRUE(Database::Exec(Database::MainSource,
                               "ALTER TABLE \"CompanyMC\" RENAME TO \"CompanyMCGone\""));
    // AddMC returns 902 when the counter table is gone. All() later shows that nothing was stored,
    // so a stored document never lacks its number.
    EXPECT_EQ(m_engine.AddMC(Document(CMCItem::MedicalCertificate, "Tan", "S1", "MC-0001")), 902);
    EXPECT_EQ(m_engine.IncrementMCNumber(), 902);
    QString name = "kept";
    qint32 counter = 42;
    // On failure, both out parameters keep the values they came in with.
    EXPECT_EQ(m_engine.GetCompanyMCInfo(name, counter), 902);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(counter, 42);
    // Each of the three failed calls posts one notice.
    EXPECT_EQ(m_notices.Texts().size(), 3);
    ASSERT_TRUE(Database::Exec(Database::MainSource,
                               "ALTER TABLE \"CompanyMCGone\" RENAME TO \"CompanyMC\""));
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(Counter(), 1);

    // Now the counter table is present and the document table is gone.
    ASSERT_TRUE(Database::Exec(Database::MainSource, "ALTER TABLE \"MC\" RENAME TO \"MCGone\""));
    EXPECT_EQ(m_engine.AddMC(Document(CMCItem::MedicalCertificate, "Tan", "S1", "MC-0001")), 902);
    EXPECT_EQ(m_engine.VoidMC(1), 902);
    std::vector<CMCItem> items;
    // Reading and searching still return 0 and give nothing back, while AddMC and VoidMC return
    // 902.
    EXPECT_EQ(m_engine.GetAllMCs(items), 0);
    EXPECT_EQ(m_engine.SearchMCs("Tan", "", items), 0);
    EXPECT_TRUE(items.empty());
    // The failed save has not used up a number.
    EXPECT_EQ(Counter(), 1);
}

} // namespace
