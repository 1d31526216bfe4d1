// Rows another program writes into the external table, handed over when the shop's PC dies. A
// row's job is queued in the main database and the row marked taken in the extension database:
// two commits. The marks of half the rows are refused at their commit, so the kill certainly
// finds rows whose job is queued (or already sent) and whose mark is not written; after the
// restart each row's number still gets one SMS.
#include "programonmodem.h"
#include "support/backend.h"
#include "tools/externalset.h"

using vexa::platform::Database;
using vexa::test::WaitUntil;

namespace {

constexpr int Rows = 40;
const QString kExt = Database::ExtSource;

class ExternalKillTest : public vexa::test::ProgramOnModem
{
protected:
    ExternalKillTest() : ProgramOnModem(SlowSends) {}

    void SetUp() override
    {
        // The extension database on a server, where a mark can be refused at its commit.
        const QString skip
            = vexa::test::UseBackendFor(vexa::test::Backend::PostgreSql, m_folder.Path(), kExt);
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        ASSERT_TRUE(CExternalSet::Create());
        for (int i = 0; i < Rows; ++i)
            ASSERT_TRUE(Database::Exec(kExt,
                                       "INSERT INTO \"External\" (\"MsgContent\", \"Mobile\", "
                                       "\"TransactType\", \"DateTime\", \"DCS\") VALUES (?, ?, "
                                       "0, ?, 0)",
                                       {QStringLiteral("Order %1 is ready").arg(i), Number(i),
                                        QDateTime::currentDateTime()}));
        Database::CloseThreadConnections();
    }

    static QString Number(int i) { return QStringLiteral("+4573%1").arg(i, 6, 10, QChar('0')); }

    // The marks of the rows after the first half fail when they are committed.
    static void RefuseMarksAtCommit(bool refuse)
    {
        if (refuse) {
            ASSERT_TRUE(Database::Exec(kExt, "CREATE OR REPLACE FUNCTION vexa_refuse_mark() "
                                             "RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                             "RAISE EXCEPTION 'mark refused'; END $$"));
            ASSERT_TRUE(Database::Exec(
                kExt, QStringLiteral("CREATE CONSTRAINT TRIGGER \"RefuseMark\" AFTER UPDATE ON "
                                     "\"External\" DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                                     "WHEN (NEW.\"ItemID\" > %1) EXECUTE FUNCTION "
                                     "vexa_refuse_mark()")
                          .arg(Rows / 2)));
        } else {
            ASSERT_TRUE(Database::Exec(kExt, "DROP TRIGGER \"RefuseMark\" ON \"External\""));
        }
        Database::CloseThreadConnections();
    }

    static int WaitingRows()
    {
        int count = -1;
        Database::Select(kExt, "SELECT COUNT(*) FROM \"External\" WHERE \"TransactType\" = 0", {},
                         [&](const QSqlQuery &row) {
                             count = row.value(0).toInt();
                             return false;
                         });
        Database::CloseThreadConnections();
        return count;
    }
};

} // namespace

TEST_F(ExternalKillTest, KilledDuringAHandOverOf40RowsSendsEachOnce)
{
    RefuseMarksAtCommit(true);
    LaunchProgram();
    // Past the first half: some jobs whose marks were refused are on the air.
    ASSERT_TRUE(WaitUntil([&] { return SentCount() >= Rows / 2 + 5; }, ProgramDeadline))
        << SentCount() << " sent; " << m_folder.DebugLog().right(3000).toStdString();
    KillProgram();
    EXPECT_GT(WaitingRows(), 0) << "the refused marks leave rows waiting";
    RefuseMarksAtCommit(false);

    LaunchProgram();
    QStringList numbers;
    for (int i = 0; i < Rows; ++i)
        numbers << Number(i);
    ExpectEachSettledOnce(numbers, [] { return WaitingRows() == 0; });
    EXPECT_EQ(WaitingRows(), 0);
    EXPECT_FALSE(m_folder.DebugLog().contains("was sent but could not be marked taken"));
}
