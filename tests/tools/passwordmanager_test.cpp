// The access password guards start-up, exports and deletions. It must never be readable from the
// database, must compare exactly, and a change must never be reported done when it was not
// stored. Older databases hold it in clear: those rows must keep working and be hashed on use.
#include "platform/database.h"
#include "platform/notifier.h"
#include "support/backend.h"
#include "tools/toolsmanager.h"

#include <gtest/gtest.h>

using vexa::platform::Database;

namespace {

QStringList StoredRows()
{
    QStringList rows;
    // Reads the raw Password column in PasswordID order, bypassing the manager, so a test sees
    // exactly what is stored. The result of Select is ignored, so a missing table gives an empty
    // list.
    Database::Select(Database::MainSource,
                     "SELECT \"Password\" FROM \"Password\" ORDER BY \"PasswordID\"", {},
                     [&rows](const QSqlQuery &q) {
                         rows << q.value(0).toString();
                         return true;
                     });
    return rows;
}

class PasswordStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_tools.Init(), 0); }
    CPasswordManager &Store() { return m_tools.GetPasswordManager(); }
    // What the next start sees.
    std::unique_ptr<CPasswordManager> Reloaded()
    {
        // A separate manager loads from the table, so it shows what was stored and not the first
        // manager's cached list.
        auto store = std::make_unique<CPasswordManager>();
        EXPECT_EQ(store->LoadPasswords(), 0);
        return store;
    }

    // The folder is declared before the manager, so it is built first and destroyed last around
    // m_tools.
    vexa::test::TempDataFolder m_folder;
    CToolsManager m_tools;
};

using PasswordStoreTest = vexa::test::OnEachBackend<PasswordStoreFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(PasswordStoreTest);

} // namespace

TEST_P(PasswordStoreTest, EmptyStoreLetsEverythingThroughUntilTheFirstChange)
{
    // With nothing stored, a check returns 1 for any input, and a change ignores the old password
    // it is given.
    EXPECT_EQ(Store().CheckPassword("", 0), 1);
    EXPECT_EQ(Store().CheckPassword("anything", 0), 1);
    EXPECT_FALSE(Store().HasPassword(0));
    EXPECT_EQ(Store().ChangePassword("whatever was typed", "Secret", 0), 0);
    EXPECT_TRUE(Store().HasPassword(0));
    EXPECT_FALSE(Store().HasPassword(1));
    EXPECT_EQ(Store().CheckPassword("Secret", 0), 1);
    EXPECT_EQ(Store().CheckPassword("secret", 0), 0) << "case counts";
    EXPECT_EQ(Store().CheckPassword("Secret ", 0), 0);
    EXPECT_EQ(Store().CheckPassword("", 0), 0);
    // Each index is guarded on its own; index 1 has nothing stored, so anything passes there.
    EXPECT_EQ(Store().CheckPassword("anything", 1), 1) << "nothing stored for index 1";

    const auto next = Reloaded();
    EXPECT_TRUE(next->HasPassword(0));
    EXPECT_EQ(next->CheckPassword("Secret", 0), 1);
    EXPECT_EQ(next->CheckPassword("SECRET", 0), 0);
}

TEST_P(PasswordStoreTest, StoresOnlySaltedHashes)
{
    ASSERT_EQ(Store().ChangePassword("", "Secret", 0), 0);
    // The same password is stored at two indexes so that their stored forms can be compared.
    ASSERT_EQ(Store().ChangePassword("", "Secret", 1), 0); // the same password twice
    const QStringList rows = StoredRows();
    ASSERT_EQ(rows.size(), 2);
    for (const QString &row : rows) {
        EXPECT_FALSE(row.contains("Secret"));
        EXPECT_TRUE(CPasswordManager::IsHashed(row));
    }
    EXPECT_NE(rows[0], rows[1]) << "each hash has its own salt";
}

TEST_P(PasswordStoreTest, ChangeNeedsTheOldPassword)
{
    ASSERT_EQ(Store().ChangePassword("", "Secret", 0), 0);
    // A wrong old password returns 1 and leaves both the cached list and the table unchanged.
    EXPECT_EQ(Store().ChangePassword("secret", "Other", 0), 1) << "wrong case is a wrong password";
    EXPECT_EQ(Store().CheckPassword("Secret", 0), 1) << "unchanged";
    EXPECT_EQ(Reloaded()->CheckPassword("Secret", 0), 1) << "unchanged in the table";

    EXPECT_EQ(Store().ChangePassword("Secret", "", 0), 0) << "an empty password is a password";
    EXPECT_EQ(Store().CheckPassword("", 0), 1);
    EXPECT_EQ(Store().CheckPassword("Secret", 0), 0);
    // The empty password replaced the row at index 0 rather than adding a row.
    EXPECT_EQ(StoredRows().size(), 1) << "replaced, not added";
}

TEST_P(PasswordStoreTest, AChangeBeyondTheListAppends)
{
    ASSERT_EQ(Store().ChangePassword("", "First", 0), 0);
    // Index 5 lies past a list of one entry, so the password is appended as index 1; the old
    // password is not checked, and index 5 stays open.
    EXPECT_EQ(Store().ChangePassword("ignored", "Second", 5), 0);
    EXPECT_EQ(Store().CheckPassword("Second", 1), 1) << "appended as index 1";
    EXPECT_EQ(Store().CheckPassword("anything", 5), 1);
    const auto next = Reloaded();
    EXPECT_EQ(next->CheckPassword("First", 0), 1);
    EXPECT_EQ(next->CheckPassword("Second", 1), 1);
}

TEST_P(PasswordStoreTest, ClearTextRowFromAnOlderDatabaseIsAcceptedOnceAndRewritten)
{
    // A row written in clear text, as an older database would hold it, bypasses the manager.
    ASSERT_TRUE(Database::Exec(
        Database::MainSource,
        "INSERT INTO \"Password\" (\"PasswordID\", \"Password\") VALUES (1, 'Legacy')"));
    const auto store = Reloaded();
    EXPECT_EQ(store->CheckPassword("legacy", 0), 0);
    EXPECT_TRUE(StoredRows() == QStringList{"Legacy"}) << "a wrong guess rewrites nothing";
    // Only a correct check rewrites the row as a hash, and the rewritten row still accepts the
    // same password after a reload.
    EXPECT_EQ(store->CheckPassword("Legacy", 0), 1);
    ASSERT_EQ(StoredRows().size(), 1);
    EXPECT_TRUE(CPasswordManager::IsHashed(StoredRows().front()));
    EXPECT_EQ(Reloaded()->CheckPassword("Legacy", 0), 1);
}

// An older database keeps the passwords in a one-column table with no key. Reading it must not
// fail (an unreadable store lets every password through); its rows keep their order and indexes.
TEST(PasswordStore, OlderTableWithoutAKeyIsTakenOverInTableOrder)
{
    vexa::test::TempDataFolder folder;
    // The old-format table is created before any manager starts, with no key column and two rows.
    ASSERT_TRUE(Database::EnsureSchema(Database::MainSource,
                                       {"CREATE TABLE Password (Password VARCHAR(255))",
                                        "INSERT INTO Password (Password) VALUES ('Legacy')",
                                        "INSERT INTO Password (Password) VALUES ('Second')"}));
    CToolsManager tools;
    ASSERT_EQ(tools.Init(), 0);
    CPasswordManager &store = tools.GetPasswordManager();
    EXPECT_EQ(store.CheckPassword("wrong", 0), 0) << "the stored password still guards";
    EXPECT_EQ(store.CheckPassword("Legacy", 0), 1);
    EXPECT_EQ(store.CheckPassword("Second", 1), 1);
    // Changing index 1 and appending at index 9 both rewrite or add rows; the append becomes index
    // 2.
    EXPECT_EQ(store.ChangePassword("Second", "Third", 1), 0);
    EXPECT_EQ(store.ChangePassword("", "Fourth", 9), 0) << "appended as index 2";

    CToolsManager next;
    ASSERT_EQ(next.Init(), 0);
    EXPECT_EQ(next.GetPasswordManager().CheckPassword("Legacy", 0), 1);
    EXPECT_EQ(next.GetPasswordManager().CheckPassword("Third", 1), 1);
    EXPECT_EQ(next.GetPasswordManager().CheckPassword("Fourth", 2), 1);
    EXPECT_EQ(next.GetPasswordManager().CheckPassword("Legacy", 2), 0);
    const QStringList rows = StoredRows();
    ASSERT_EQ(rows.size(), 3);
    // Every row is now hashed: Legacy after its correct check, the other two after their changes.
    for (const QString &row : rows)
        EXPECT_TRUE(CPasswordManager::IsHashed(row)) << row.toStdString();
}

TEST_P(PasswordStoreTest, DatabaseErrorIsReportedAndChangesNothing)
{
    ASSERT_EQ(Store().ChangePassword("", "Secret", 0), 0);
    ASSERT_TRUE(Database::Exec(Database::MainSource, "DROP TABLE \"Password\""));
    // With the table dropped, a change returns 902 and the cached password at index 0 stays as it
    // was.
    EXPECT_EQ(Store().ChangePassword("Secret", "Other", 0), 902);
    EXPECT_EQ(Store().CheckPassword("Secret", 0), 1) << "the list is unchanged";
    // An append fails the same way, so index 1 still lets anything through.
    EXPECT_EQ(Store().ChangePassword("", "Other", 3), 902);
    EXPECT_EQ(Store().CheckPassword("anything", 1), 1);
}

// A store that could not read its table must not act as an empty one (which lets everything
// through): every check fails, the user is told once, and nothing is written over rows that may
// exist.
TEST(ToolsManager, UnreachableDatabaseFailsInitWith902AndRefusesEveryPassword)
{
    vexa::test::TempDataFolder folder;
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    // The main database is pointed at a path inside folders that do not exist, and ReloadConfig
    // makes Database read the new setting.
    folder.WriteFile("General.ini", "[Database]\nVexaMainDatabase="
                                        + folder.File("missing/dir/VexaMain.db").toUtf8() + "\n");
    Database::ReloadConfig();
    CToolsManager tools;
    EXPECT_EQ(tools.Init(), 902);
    CPasswordManager &store = tools.GetPasswordManager();
    for (const QString &typed : {QString(), QString("anything")})
        EXPECT_EQ(store.CheckPassword(typed, 0), 0) << typed.toStdString();
    // A store that could not be read reports that a password exists, and every check and change is
    // refused.
    EXPECT_TRUE(store.HasPassword(0)) << "a password may be stored in the unread table";
    EXPECT_EQ(store.ChangePassword("", "New", 0), 902);
    // Exactly one notice carries this text, however many checks were refused.
    EXPECT_EQ(notices.Texts().filter("access passwords cannot be read").size(), 1)
        << notices.Texts().join('\n').toStdString();
    // The recording notifier is removed before it goes out of scope.
    vexa::platform::Notifier::Install(nullptr);
}

TEST(PasswordStore, ATableUnreadableAtStartRefusesUntilItCanBeRead)
{
    vexa::test::TempDataFolder folder;
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    CPasswordManager store; // the table does not exist yet
    // LoadPasswords returns 902, every check is refused, and the notice is posted only once.
    EXPECT_EQ(store.LoadPasswords(), 902);
    EXPECT_EQ(store.CheckPassword("", 0), 0);
    EXPECT_EQ(store.CheckPassword("", 0), 0);
    EXPECT_EQ(notices.Texts().size(), 1u) << "told once, not at every check";

    // Readable again (here: created), the store reads it at its next use.
    ASSERT_TRUE(CPasswordManager::CreateTable());
    ASSERT_TRUE(Database::Exec(Database::MainSource,
                               "INSERT INTO \"Password\" (\"PasswordID\", \"Password\") VALUES "
                               "(1, ?)",
                               {CPasswordManager::Hash("Secret")}));
    // The next check reads the table again, so the empty password is refused and Secret passes.
    // The change then rewrites that row.
    EXPECT_EQ(store.CheckPassword("", 0), 0);
    EXPECT_EQ(store.CheckPassword("Secret", 0), 1);
    EXPECT_EQ(store.ChangePassword("Secret", "Next", 0), 0);
    EXPECT_EQ(StoredRows().size(), 1) << "the stored row was changed, none added";
    vexa::platform::Notifier::Install(nullptr);
}

TEST(PasswordHash, DamagedHashesMatchNothing)
{
    // A fresh hash matches its own password.
    const QString good = CPasswordManager::Hash("pw");
    EXPECT_TRUE(CPasswordManager::Matches(good, "pw"));
    // A bare prefix, a zero or non-numeric field, and a valid hash with its last four characters
    // cut off all match nothing.
    for (const QString &bad : {QString("pbkdf2-sha256$"), QString("pbkdf2-sha256$0$AA==$AA=="),
                               QString("pbkdf2-sha256$x$AA==$AA=="), good.chopped(4)})
        EXPECT_FALSE(CPasswordManager::Matches(bad, "pw")) << bad.toStdString();
}
