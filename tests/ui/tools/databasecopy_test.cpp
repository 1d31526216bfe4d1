// A backup is taken while the clinic goes on working and is worth only what can be restored from
// it: it must be one whole moment of the database, land in the day's archive folder, and say so
// when it could not be made. A restore must refuse anything that is not a sound Vexa database,
// and must never touch the database the running engines use: it is put in place at the next start.
#include "accountsdeskfixture.h"
#include "platform/inifile.h"
#include "platform/sqlitecopy.h"
#include "support/sqlitefile.h"
#include "support/waituntil.h"
#include "ui/shell/vexaview.h"
#include "ui/support/picture.h"
#include "ui/tools/backupdbdlg.h"
#include "ui/tools/restoredbdlg.h"
#include "ui/widgets/choosedirdlg.h"
#include "ui/widgets/directorytree.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using vexa::platform::Database;
using vexa::platform::SqliteCopy;
using vexa::test::ClickOn;

namespace {

// Main is the one source name used for every Exec, LiveFile and StagedFile call below, so the
// writes, the live file and the staged file all belong to the same database.
const QString Main = QString::fromLatin1(Database::MainSource);

// The numbers of table T in a database file.
QList<int> Numbers(const QString &file)
{
    // Sorted by n so that IsOneTo can compare the list position by position.
    return vexa::test::SqliteNumbers(file, "SELECT n FROM T ORDER BY n");
}

// True only when the list is exactly 1, 2, …, last. For example, {1,2,3} with last 3 passes, {1,3}
// with last 2 fails at index 1, and an empty list passes only for last 0. On a sorted list this
// rules out both a gap and a duplicate.
bool IsOneTo(const QList<int> &numbers, int last)
{
    // The size is checked first, so the loop below never reads past the end of the list.
    if (numbers.size() != last)
        return false;
    for (int i = 0; i < last; ++i)
        if (numbers[i] != i + 1)
            return false;
    return true;
}

class DatabaseCopyTest : public AccountsDeskTest
{
protected:
    void SetUp() override
    {
        AccountsDeskTest::SetUp();
        StartAddressBook({"Tan Ah Kow"});
        // T belongs to the test. Making it in Main after the base setup lets the copies be checked
        // for it along with User.
        ASSERT_TRUE(Database::Exec(Main, "CREATE TABLE T (n INTEGER)"));
        // m_live is the file behind Main. Every later comparison of live, archived and staged
        // contents reads it, so an empty path has to stop the test here.
        m_live = SqliteCopy::LiveFile(Main);
        ASSERT_FALSE(m_live.isEmpty());
    }
    // Inserts the numbers from through to, inclusive, one statement each. An ASSERT in a void
    // helper returns only from the helper, so a failed insert skips the rest of the range but not
    // the test body.
    void Number(int from, int to)
    {
        for (int n = from; n <= to; ++n)
            ASSERT_TRUE(Database::Exec(Main, "INSERT INTO T VALUES (?)", {n}));
    }
    // Plays the user at "...": the folder chooser takes the folder.
    void ChooseFolder(QWidget &dialog, const QString &folder)
    {
        // The handler has to be registered before the click that opens the chooser, because it
        // runs when that dialog appears. It fills the tree with the folder and confirms.
        m_driver.OnNextDialog<CChooseDirDlg>([folder](CChooseDirDlg &chooser) {
            ASSERT_TRUE(chooser.Tree()->Fill(folder));
            ClickOn(chooser, "okButton");
        });
        ClickOn(dialog, "browseButton");
        // The edit is read-only, so the chooser is what fills it. This check confirms that the
        // path came back unchanged.
        EXPECT_EQ(dialog.findChild<QLineEdit *>("folderEdit")->text(), folder);
    }
    QString Archive() const
    {
        // The expected copy is VexaMain.db inside a per-day archive folder under m_root. The day
        // in the name follows the fixture clock, so moving the clock means a new folder is
        // expected.
        return m_root.filePath("Vexa Database Archive 2026-03-12/VexaMain.db");
    }
    QStringList Entries(const QString &folder) const
    {
        // Only names are returned, sorted and without . and .., so the result compares directly
        // with QStringList literals.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A QTemporaryDir removes itself with its contents when destroyed, so each test starts from an
    // empty backup root.
    QTemporaryDir m_root;
    QString m_live;
};

TEST_F(DatabaseCopyTest, ABackupTakenWhileAnotherThreadWritesIsAWholeMoment)
{
    // Atomic because the main thread polls it while the writer thread updates it.
    std::atomic<int> written{0};
    std::thread writer([&] {
        // 1000 single-row inserts. If one fails, the thread stops early, and the later check that
        // the second backup holds 1..1000 fails.
        for (int n = 1; n <= 1000; ++n) {
            if (!Database::Exec(Main, "INSERT INTO T VALUES (?)", {n}))
                return;
            written = n;
        }
    });
    // Waiting for at least 100 rows puts the backup in the middle of the writing rather than
    // before it begins.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return written >= 100; }));

    CBackupDBDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Backup Database");
    auto *backup = dialog.findChild<QPushButton *>("okButton");
    EXPECT_EQ(backup->text(), "Backup");
    EXPECT_FALSE(backup->isEnabled()) << "no folder chosen yet";
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("folderEdit")->isReadOnly());
    ChooseFolder(dialog, m_root.path());
    EXPECT_TRUE(backup->isEnabled());
    vexa::test::SavePicture(dialog, "backup-database-dialog.png");
    // The writer may still be inserting here. The thread is joined only after the click, so the
    // backup runs while the writes continue.
    ClickOn(dialog, "okButton");
    writer.join();

    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Database backup successfully!"});
    EXPECT_EQ(m_driver.MessageBoxes().at(0).caption, "Success in Backup DB");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // An empty string from Check means the copy is sound and holds both listed tables.
    EXPECT_EQ(SqliteCopy::Check(Archive(), {"T", "User"}), "");
    const QList<int> copied = Numbers(Archive());
    // At least 100 rows, because the backup began after the wait. IsOneTo against the copy's own
    // size then proves it is 1..k for some k, for example 1..437, with no hole.
    EXPECT_GE(copied.size(), 100);
    EXPECT_TRUE(IsOneTo(copied, int(copied.size()))) << "a whole prefix of the writes";

    // The same day again: the folder is reused and its copy replaced.
    CBackupDBDlg again;
    again.show();
    ChooseFolder(again, m_root.path());
    ClickOn(again, "okButton");
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(Entries(m_root.path()), QStringList{"Vexa Database Archive 2026-03-12"});
    EXPECT_EQ(Entries(QFileInfo(Archive()).path()), QStringList{"VexaMain.db"});
    EXPECT_TRUE(IsOneTo(Numbers(Archive()), 1000));

    // Another day, another folder beside it.
    m_clock.Set(QDateTime(QDate(2026, 3, 13), QTime(9, 0)));
    CBackupDBDlg nextDay;
    nextDay.show();
    ChooseFolder(nextDay, m_root.path());
    ClickOn(nextDay, "okButton");
    EXPECT_EQ(Entries(m_root.path()), (QStringList{"Vexa Database Archive 2026-03-12",
                                                   "Vexa Database Archive 2026-03-13"}));
}

// A failed copy once said nothing at all.
TEST_F(DatabaseCopyTest, ABackupThatCannotBeMadeSaysWhyAndStaysOpen)
{
    Number(1, 3);
    {
        // A plain file takes the archive folder's name, so the folder cannot be created there.
        QFile standing(m_root.filePath("Vexa Database Archive 2026-03-12"));
        ASSERT_TRUE(standing.open(QIODevice::WriteOnly));
    }
    CBackupDBDlg dialog;
    dialog.show();
    ChooseFolder(dialog, m_root.path());
    ClickOn(dialog, "okButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Unable to create archive folder!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in Backup DB");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    // The dialog stays open after the warning. The second click further down depends on that.
    EXPECT_TRUE(dialog.isVisible());

    // A folder where the copy should go: the copy fails, the reason is shown.
    ASSERT_TRUE(QFile::remove(m_root.filePath("Vexa Database Archive 2026-03-12")));
    // mkpath on Archive() makes VexaMain.db itself a directory. The archive folder exists, but the
    // copy target cannot be written as a file.
    ASSERT_TRUE(QDir().mkpath(Archive()));
    ClickOn(dialog, "okButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxes()[1].caption, "Error in Backup DB");
    EXPECT_TRUE(m_driver.MessageBoxes()[1].text.contains("VexaMain.db"))
        << m_driver.MessageBoxes()[1].text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // A single entry, the directory named VexaMain.db, means nothing temporary or partial was left
    // beside it.
    EXPECT_EQ(Entries(QFileInfo(Archive()).path()), QStringList{"VexaMain.db"})
        << "no half-made copy beside it";
}

TEST_F(DatabaseCopyTest, ARestoreRefusesWhatIsNoSoundVexaDatabase)
{
    Number(1, 3);
    const QString sound = m_root.filePath("sound.db");
    // A sound copy of the live file, read back as bytes so that its first half can serve as the
    // truncated case.
    ASSERT_TRUE(SqliteCopy::Copy(m_live, sound).ok);
    QFile file(sound);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    // Builds a folder under m_root holding VexaMain.db with the given bytes. The QFile closes when
    // db leaves scope, so the contents are flushed before any dialog reads them.
    const auto folderWith = [&](const QString &name, const QByteArray &contents) {
        const QString folder = m_root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile db(folder + "/VexaMain.db");
        EXPECT_TRUE(db.open(QIODevice::WriteOnly));
        db.write(contents);
        return folder;
    };
    const struct
    {
        const char *name;
        QString folder;
        const char *why;
    } cases[] = {
        {"a text file", folderWith("text", "Vexa backup\r\n"), "not a database"},
        {"a truncated database", folderWith("truncated", bytes.left(bytes.size() / 2)), "damaged"},
        {"the data folder itself", m_folder.Path(), "is the database in use"},
        {"a folder without one", m_root.filePath("none"), "no database file"},
    };
    // The empty "none" folder has to exist so that the refusal is about the missing file, not a
    // missing folder.
    QDir().mkpath(m_root.filePath("none"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CRestoreDBDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Restore Database");
        ChooseFolder(dialog, c.folder);
        // Counting the boxes before the click makes each case require exactly one new box,
        // whatever earlier cases left.
        const std::size_t seen = m_driver.MessageBoxes().size();
        ClickOn(dialog, "okButton");
        ASSERT_EQ(m_driver.MessageBoxes().size(), seen + 1);
        const auto &box = m_driver.MessageBoxes().back();
        EXPECT_EQ(box.caption, "Error in Restore DB");
        EXPECT_TRUE(box.text.contains(c.why)) << box.text.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        // After any refusal, no staged file may exist, and the live file must still pass Check and
        // hold exactly 1..3.
        EXPECT_FALSE(QFile::exists(SqliteCopy::StagedFile(Main)));
        EXPECT_EQ(SqliteCopy::Check(m_live, {"T", "User"}), "");
        EXPECT_TRUE(IsOneTo(Numbers(m_live), 3)) << "the live database is untouched";
    }
}

TEST_F(DatabaseCopyTest, ARestoreWaitsBesideTheLiveDatabaseForTheNextStart)
{
    // The archive gets 1..3 and the live database then gets 4..6, so after the restore each file
    // shows which one it came from.
    Number(1, 3);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Archive()).path()));
    ASSERT_TRUE(SqliteCopy::Copy(m_live, Archive()).ok);
    Number(4, 6);

    CRestoreDBDlg dialog;
    dialog.show();
    // Restore is disabled until a folder has been chosen.
    EXPECT_FALSE(dialog.findChild<QPushButton *>("okButton")->isEnabled());
    ChooseFolder(dialog, QFileInfo(Archive()).path());
    EXPECT_EQ(dialog.findChild<QPushButton *>("okButton")->text(), "Restore");
    vexa::test::SavePicture(dialog, "restore-database-dialog.png");
    ClickOn(dialog, "okButton");

    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList{"Database restored successfully! Please restart application to load "
                          "the new database."});
    EXPECT_EQ(m_driver.MessageBoxes().at(0).caption, "Success in Restore DB");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only the staged file beside the live one receives the archive: live keeps 1..6 and staged
    // holds 1..3.
    EXPECT_TRUE(IsOneTo(Numbers(m_live), 6)) << "the running engines keep their database";
    EXPECT_TRUE(IsOneTo(Numbers(SqliteCopy::StagedFile(Main)), 3));
}

TEST_F(DatabaseCopyTest, TheFileMenuOffersBothAndAServerDatabaseIsLeftToItsServer)
{
    CVexaView view(CResourceHandler::Standalone, {});
    QMenuBar bar;
    view.BuildMenus(bar, {});
    QStringList commands;
    for (QAction *action : bar.findChild<QMenu *>("menuFile")->actions())
        commands << action->text();
    // indexOf gives -1 when the text is absent. Requiring at least 1 also guarantees an entry
    // before it for the mid(backup - 1, 4) slice.
    const qsizetype backup = commands.indexOf("Backup Database");
    ASSERT_GE(backup, 1);
    // The empty text is the separator after the two commands, with "Printing ..." straight after
    // it, at backup + 3.
    EXPECT_EQ(commands.mid(backup - 1, 4),
              (QStringList{"Import DNC results", "Backup Database", "Restore Database", ""}))
        << "after the do-not-call commands, before the printing ones";
    EXPECT_EQ(commands.value(backup + 3), "Printing ...");
    // Returns the first File-menu action with that text, or null when none matches.
    const auto command = [&](const QString &text) {
        for (QAction *action : bar.findChild<QMenu *>("menuFile")->actions())
            if (action->text() == text)
                return action;
        return static_cast<QAction *>(nullptr);
    };

    // opened counts the dialogs that actually appeared. Each handler rejects at once, so no
    // message box should follow.
    int opened = 0;
    m_driver.OnNextDialog<CBackupDBDlg>([&](CBackupDBDlg &dialog) {
        ++opened;
        dialog.reject();
    });
    command("Backup Database")->trigger();
    m_driver.OnNextDialog<CRestoreDBDlg>([&](CRestoreDBDlg &dialog) {
        ++opened;
        dialog.reject();
    });
    command("Restore Database")->trigger();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(m_driver.MessageBoxes().empty());

    const QString ini = m_folder.File("General.ini");
    // Setting QPSQL as the main driver and reloading makes both commands answer with an
    // information box instead of a dialog. The key is removed and the config reloaded before the
    // ASSERT on the box count, so a failure there does not leave the setting for later tests.
    ASSERT_TRUE(vexa::platform::IniFile::Write(ini, "Database", "VexaMainDriver", "QPSQL"));
    Database::ReloadConfig();
    command("Backup Database")->trigger();
    command("Restore Database")->trigger();
    ASSERT_TRUE(vexa::platform::IniFile::RemoveKey(ini, "Database", "VexaMainDriver"));
    Database::ReloadConfig();
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Backup Database");
    EXPECT_EQ(m_driver.MessageBoxes()[1].caption, "Restore Database");
    for (const auto &box : m_driver.MessageBoxes()) {
        EXPECT_TRUE(box.text.contains("server's own backup")) << box.text.toStdString();
        EXPECT_EQ(box.icon, QMessageBox::Information);
    }
}

} // namespace
