// The program's two locks, the data folder's and the main database's, as the program takes them
// at start (here in this process, without managers). A lock file decides by the operating
// system's file lock, not by the process ID it names: files naming this very process block no
// start. On a server the database's lock is taken and kept on a thread of its own, so a network
// that freezes holds up that thread, not the window's.
#include "app/vexaapp.h"
#include "platform/database.h"
#include "platform/datasourcelock.h"
#include "platform/inifile.h"
#include "platform/lockfile.h"
#include "platform/notifier.h"
#include "support/backend.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"
#include "support/qtlockfile.h"
#include "support/serverlockholder.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "ui/support/faketray.h"
#include "ui/support/picture.h"
#include "ui/widgets/messageboxnotifier.h"

#include <QMessageBox>

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using vexa::platform::Database;
using vexa::platform::DataSourceLock;
using vexa::platform::LockFile;
using vexa::test::WaitUntil;
using namespace std::chrono_literals;

namespace {

class ProgramLocksTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_app)
            m_app->ExitInstance();
    }

    // The program on the data folder, with no managers and an empty work sheet.
    bool Start()
    {
        m_app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", m_folder.Path()});
        m_app->SetManagerSteps({});
        m_app->SetStartupUi({});
        m_app->SetTray(&m_tray);
        m_app->SetMainSheetPages({});
        m_app->SetFrameQueries({[] { return 0L; }, [] { return 0; }, [] { return QString(); }});
        return m_app->InitInstance();
    }

    vexa::test::TempDataFolder m_folder;
    vexa::test::FakeTray m_tray{true};
    std::unique_ptr<CVexaApp> m_app;
};

} // namespace

// A program killed in a container leaves lock files naming its process ID, and the next program
// there gets the same one: the files name this very process.
TEST_F(ProgramLocksTest, LockFilesNamingThisVeryProcessBlockNoStart)
{
    QTemporaryDir scratch;
    const QByteArray left
        = vexa::test::QtLockFileNaming(::getpid(), program_invocation_short_name, scratch.path());
    ASSERT_TRUE(left.startsWith(QByteArray::number(::getpid()).append('\n')));
    m_folder.WriteFile("Vexa.lock", left);
    m_folder.WriteFile("VexaMain.db.lock", left);

    ASSERT_TRUE(Start());
    // Both are this program's now.
    EXPECT_EQ(LockFile(m_folder.File("Vexa.lock")).TryLock(), LockFile::Result::HeldElsewhere);
    EXPECT_EQ(DataSourceLock(Database::MainSource).Take().state,
              DataSourceLock::State::HeldElsewhere);
}

// The network to the database server freezes (nothing passes, nothing closes) while the program
// runs: the lock's check waits for it on the lock's own thread, while the window's thread goes
// on handling events; once the network thaws, the lock is still the program's.
TEST_F(ProgramLocksTest, AFrozenNetworkHoldsUpTheLocksThreadNotTheWindows)
{
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
    vexa::test::CommitCutProxy proxy(vexa::test::PgServer::Shared().Port());
    ASSERT_NE(proxy.StartInFrontOf(m_folder.Path()), 0);

    ASSERT_TRUE(Start());
    const qint64 holder = vexa::test::MainLockHolderPid();
    ASSERT_NE(holder, 0);
    proxy.Freeze(150s);
    // The lock's next check has gone out and is held back.
    ASSERT_TRUE(WaitUntil([&] { return proxy.HeldConnections() >= 1; }, 60s));

    bool ran = false, frozenWhenRun = false;
    QObject receiver;
    QTimer::singleShot(0, &receiver, [&] {
        ran = true;
        frozenWhenRun = proxy.IsFrozen();
    });
    ASSERT_TRUE(WaitUntil([&] { return ran; }, 180s));
    EXPECT_TRUE(frozenWhenRun) << "the window's thread waited for the frozen network";

    proxy.Thaw();
    EXPECT_EQ(vexa::test::MainLockHolderPid(), holder);
    EXPECT_EQ(DataSourceLock(Database::MainSource).Take().state,
              DataSourceLock::State::HeldElsewhere);
}

// On a server, a start that finds the database's lock held by a live program, or that cannot
// reach the server, ends with a message that says which: the running program's address, or the
// server's error.
TEST_F(ProgramLocksTest, AStartThatCannotHaveTheDatabaseSaysWhy)
{
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
    DataSourceLock running(Database::MainSource);
    ASSERT_EQ(running.Take().state, DataSourceLock::State::Held);
    int closedPort = 0;
    {
        vexa::test::CommitCutProxy gone(vexa::test::PgServer::Shared().Port());
        closedPort = gone.Start();
    }
    const struct
    {
        int port; // 0: the server's own
        const char *text;
        const char *detail;
        const char *picture;
    } cases[] = {
        {0, "Vexa is already running on the main database (database \"",
         ", connected from 127.0.0.1:", "lock_held_notice.png"},
        {closedPort, "The main database (database \"", "Vexa sends nothing until",
         "lock_unreachable_notice.png"},
    };
    for (const auto &[port, text, detail, picture] : cases) {
        SCOPED_TRACE(picture);
        if (port) {
            ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                                       "VexaMainPort", QString::number(port)));
        }
        Database::ReloadConfig();
        vexa::platform::RecordingNotifier notices;
        vexa::platform::Notifier::Install(&notices);
        const bool started = Start();
        vexa::platform::Notifier::Install(nullptr);
        EXPECT_FALSE(started);
        m_app->ExitInstance();
        m_app.reset();
        ASSERT_EQ(notices.Notices().size(), 1u) << notices.Texts().join('\n').toStdString();
        const vexa::platform::Notice told = notices.Notices().front();
        EXPECT_TRUE(told.text.startsWith(text)) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(detail)) << told.text.toStdString();
        const auto box = vexa::ui::MessageBoxNotifier::Box(told);
        box->show();
        vexa::test::SavePicture(*box, picture);
        // Nothing of the program stays behind: the data folder is free again.
        EXPECT_EQ(LockFile(m_folder.File("Vexa.lock")).TryLock(), LockFile::Result::Held);
    }
}
