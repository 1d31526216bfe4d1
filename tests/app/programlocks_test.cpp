// The program's two locks, the data folder's and the main database's, as the program takes them
// at start (here in this process, without managers). A lock file decides by the operating
// system's file locks, not by the process ID it names: files naming this very process block no
// start. On a network or FUSE file system, whose locks may stay on each PC, a lock file naming
// another PC keeps the start out until the user says that PC is off. On a server the database's
// lock is taken and kept on a thread of its own, so a network that freezes holds up that thread,
// not the window's.
#include "app/vexaapp.h"
#include "platform/database.h"
#include "platform/datasourcelock.h"
#include "platform/inifile.h"
#include "platform/lockfile.h"
#include "platform/notifier.h"
#include "platform/schema.h"
#include "platform/sendpermit.h"
#include "platform/sharedfilesystem.h"
#include "support/backend.h"
#include "support/commitcutproxy.h"
#include "support/pgserver.h"
#include "support/posixlock.h"
#include "support/qtlockfile.h"
#include "support/serverlockholder.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "ui/shell/startwaitnotice.h"
#include "ui/shell/takeoverquestion.h"
#include "ui/support/faketray.h"
#include "ui/support/modaldriver.h"
#include "ui/support/picture.h"
#include "ui/widgets/messageboxnotifier.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>

#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>
#include <sys/fsuid.h>
#include <sys/stat.h>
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

    // The program on the data folder, with no managers (or those given) and an empty work sheet.
    bool Start(const QStringList &arguments = {}, StartupUi ui = {},
               std::vector<std::unique_ptr<IManagerStep>> steps = {})
    {
        m_app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", m_folder.Path()}
                                           + arguments);
        m_app->SetManagerSteps(std::move(steps));
        m_app->SetStartupUi(std::move(ui));
        m_app->SetTray(&m_tray);
        m_app->SetMainSheetPages({});
        m_app->SetFrameQueries({[] { return 0L; }, [] { return 0; }, [] { return QString(); }});
        return m_app->InitInstance();
    }
    // Starts it with the notices recorded, then lets go of everything it took.
    bool StartAndEnd(std::vector<vexa::platform::Notice> *notices,
                     const QStringList &arguments = {}, StartupUi ui = {})
    {
        vexa::platform::RecordingNotifier recorded;
        vexa::platform::Notifier::Install(&recorded);
        const bool started = Start(arguments, std::move(ui));
        vexa::platform::Notifier::Install(nullptr);
        m_app->ExitInstance();
        m_app.reset();
        *notices = recorded.Notices();
        return started;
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

namespace {

// The start's wait notice, as a person answers it: each text it is shown is kept and its picture
// written; then the person either chooses Quit or does what the wait is for (the test's answer).
class AnsweredWaitNotice : public vexa::ui::StartWaitNotice
{
public:
    AnsweredWaitNotice(QStringList &texts, QString picture, std::function<bool()> answer)
        : m_texts(texts), m_picture(std::move(picture)), m_answer(std::move(answer))
    {
    }
    void Show(const QString &text) override
    {
        StartWaitNotice::Show(text);
        m_texts << text;
        vexa::test::SavePicture(*this, m_picture);
        if (!m_answer())
            QuitButton()->click();
    }

private:
    QStringList &m_texts;
    QString m_picture;
    std::function<bool()> m_answer; // false: Quit
};

StartupUi WithWaitNotice(
    QStringList &texts, const QString &picture, std::function<bool()> answer = [] { return false; })
{
    StartupUi ui;
    ui.makeWaitNotice = [&texts, picture, answer] {
        return std::make_unique<AnsweredWaitNotice>(texts, picture, answer);
    };
    return ui;
}

} // namespace

// On a server, a start that finds the database's lock held by a live program (one that checks
// its lock) ends with a message that names the running program's address.
TEST_F(ProgramLocksTest, AStartThatCannotHaveTheDatabaseSaysWhy)
{
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
    DataSourceLock running(Database::MainSource);
    ASSERT_EQ(running.Take().state, DataSourceLock::State::Held);
    // Checked on this thread while the start waits for its lock's reports.
    QTimer checks;
    QObject::connect(&checks, &QTimer::timeout, [&] { running.Keep(); });
    checks.start(500);
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    QStringList waits; // what the start's notice says while it looks at the holder
    const bool started
        = Start({}, WithWaitNotice(waits, "start_looks_at_live_holder.png", [] { return true; }));
    vexa::platform::Notifier::Install(nullptr);
    EXPECT_FALSE(started);
    m_app->ExitInstance();
    m_app.reset();
    // A holder first seen is looked at again before it is known to answer.
    EXPECT_FALSE(waits.isEmpty());
    for (const QString &wait : waits)
        EXPECT_FALSE(wait.contains("silent"))
            << "a live holder called silent: " << wait.toStdString();
    ASSERT_EQ(notices.Notices().size(), 1u) << notices.Texts().join('\n').toStdString();
    const vexa::platform::Notice told = notices.Notices().front();
    EXPECT_TRUE(told.text.startsWith("Vexa is already running on the main database (database \""))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(", connected from 127.0.0.1:")) << told.text.toStdString();
    const auto box = vexa::ui::MessageBoxNotifier::Box(told);
    box->show();
    vexa::test::SavePicture(*box, "lock_held_notice.png");
    // Nothing of the program stays behind: the data folder is free again.
    EXPECT_EQ(LockFile(m_folder.File("Vexa.lock")).TryLock(), LockFile::Result::Held);
}

// On a server, a start that cannot reach the server, or that finds the lock held by a session
// silent for longer than a live program's ever is (but not yet for StaleLockSeconds), waits: its
// notice says what for and until when. One that finds the session silent for a shorter while
// looks again, and says so, without calling it silent before it is known to be. Quit in the notice
// ends the start at once, with no box to click after it: the log says the user ended it.
TEST_F(ProgramLocksTest, AWaitingStartSaysWhatForAndQuitEndsItWithoutABox)
{
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                               "StaleLockSeconds", "600"));
    ASSERT_TRUE(
        vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Debug", "DebugOn", "1"));
    int closedPort = 0;
    {
        vexa::test::CommitCutProxy gone(vexa::test::PgServer::Shared().Port());
        closedPort = gone.Start();
    }
    const int serverPort = vexa::platform::Database::Config(Database::MainSource).port;
    DataSourceLock silent(Database::MainSource);
    ASSERT_EQ(silent.Take().state, DataSourceLock::State::Held);
    const qint64 holder = vexa::test::MainLockHolderPid();
    const struct
    {
        int port;
        std::chrono::seconds silence; // of the holder's session, at least, when the start is made
        QStringList waitTexts;
        const char *picture;
    } cases[] = {
        {serverPort,
         0s,
         {"is held by a Vexa program connected from 127.0.0.1:",
          "Vexa looks again whether that program still checks its lock"},
         "start_wait_looks_again.png"},
        {closedPort,
         0s,
         {"The main database (database \"", ") cannot be reached:\n",
          "Vexa waits for it and tries again every 5 seconds"},
         "start_wait_unreachable.png"},
        {serverPort,
         DataSourceLock::LiveSilence,
         {"is held by a Vexa program connected from 127.0.0.1:", ", silent since ",
          "Vexa waits until ", "StaleLockSeconds"},
         "start_wait_silent_holder.png"},
    };
    qsizetype ended = 0;
    for (const auto &[port, silence, waitTexts, picture] : cases) {
        SCOPED_TRACE(picture);
        // The test looks at the holder on the server, the start at the case's port.
        for (const int at : {serverPort, port}) {
            ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                                       "VexaMainPort", QString::number(at)));
            Database::ReloadConfig();
            if (at == serverPort)
                ASSERT_TRUE(vexa::test::WaitUntilSessionSilent(holder, silence));
        }
        vexa::platform::RecordingNotifier notices;
        vexa::platform::Notifier::Install(&notices);
        QStringList shown;
        const bool started = Start({}, WithWaitNotice(shown, picture));
        vexa::platform::Notifier::Install(nullptr);
        EXPECT_FALSE(started);
        m_app->ExitInstance();
        m_app.reset();
        ASSERT_EQ(shown.size(), 1);
        for (const QString &part : waitTexts)
            EXPECT_TRUE(shown.front().contains(part)) << shown.front().toStdString();
        EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('\n').toStdString();
        const QByteArray log = m_folder.DebugLog();
        ASSERT_EQ(log.count("The start ends: "), ++ended) << log.right(2000).toStdString();
        // Ended by the user, whatever it waited for: not as beside a live holder.
        const QByteArray told = log.mid(log.lastIndexOf("The start ends: "));
        EXPECT_TRUE(told.contains("ended by the user while it waited for the main database"))
            << log.right(2000).toStdString();
        EXPECT_FALSE(told.contains("already running")) << log.right(2000).toStdString();
        // Nothing of the program stays behind: the data folder is free again.
        EXPECT_EQ(LockFile(m_folder.File("Vexa.lock")).TryLock(), LockFile::Result::Held);
    }
    EXPECT_EQ(vexa::test::MainLockHolderPid(), holder);
}

// A database server that answers and refuses the login ends the start at once with the server's
// own words: trying again every few seconds would change nothing but fill the server's log.
TEST_F(ProgramLocksTest, AServerThatRefusesTheLoginEndsTheStartWithItsWords)
{
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
    vexa::test::PgServer guarded; // asks every user but its superuser for a password
    if (!guarded.Start(vexa::test::PgServer::Authentication::PasswordsButSuperuser)) {
        if (!guarded.SkipReason().isEmpty())
            GTEST_SKIP() << guarded.SkipReason().toStdString();
        FAIL() << guarded.Error().toStdString();
    }
    QString guardedDatabase, error;
    ASSERT_TRUE(guarded.CreateDatabase(guardedDatabase, &error)) << error.toStdString();
    ASSERT_TRUE(guarded.RunAdmin("CREATE ROLE clerk LOGIN PASSWORD 'Counter-7'", &error))
        << error.toStdString();
    const struct
    {
        const char *name;
        QMap<QString, QString> settings; // General.ini [Database]
        QString words;
    } cases[] = {
        {"a database that does not exist",
         {{"VexaMainDatabase", "no_such_database"}},
         "database \"no_such_database\" does not exist"},
        {"a wrong password",
         {{"VexaMainPort", QString::number(guarded.Port())},
          {"VexaMainDatabase", guardedDatabase},
          {"VexaMainUser", "clerk"},
          {"VexaMainPassword", "Counter-8"}},
         "password authentication failed for user \"clerk\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (auto setting = c.settings.begin(); setting != c.settings.end(); ++setting)
            ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Database",
                                                       setting.key(), setting.value()));
        Database::ReloadConfig();
        vexa::platform::RecordingNotifier notices;
        vexa::platform::Notifier::Install(&notices);
        QStringList shown;
        const bool started = Start({}, WithWaitNotice(shown, "start_wait_refused.png"));
        vexa::platform::Notifier::Install(nullptr);
        EXPECT_FALSE(started);
        m_app->ExitInstance();
        m_app.reset();
        EXPECT_TRUE(shown.isEmpty()) << "it waited: " << shown.join('\n').toStdString();
        ASSERT_EQ(notices.Notices().size(), 1u) << notices.Texts().join('\n').toStdString();
        const QString told = notices.Texts().front();
        EXPECT_TRUE(told.startsWith("The main database (database \"")) << told.toStdString();
        EXPECT_TRUE(told.contains("refused Vexa's login:\n")) << told.toStdString();
        EXPECT_TRUE(told.contains(c.words)) << told.toStdString();
        const auto box = vexa::ui::MessageBoxNotifier::Box(notices.Notices().front());
        box->show();
        vexa::test::SavePicture(*box, "lock_refused_notice.png");
    }
}

namespace {

// A manager whose start-up builds an index on a table.
class IndexingStep : public IManagerStep
{
public:
    explicit IndexingStep(QString index) : m_index(std::move(index)) {}
    ManagerSlot Slot() const override { return ManagerSlot::AddressBook; }
    bool Create(CResourceHandler &) override { return true; }
    int Init(CResourceHandler &) override
    {
        return Database::EnsureSchema(Database::MainSource, {m_index}) ? 0 : 102;
    }
    bool Exists(const CResourceHandler &) const override { return false; }
    void Stop(CResourceHandler &) override {}
    void Destroy(CResourceHandler &) override {}

private:
    QString m_index;
};

} // namespace

// A session left in the middle of a write holds a lock that a start-up statement needs: the
// start-up says which session and tries again, and goes on once that session lets go; Quit in
// its notice ends the start without a start-up error.
TEST_F(ProgramLocksTest, AStartUpStatementWaitingOnAnotherSessionSaysWhichAndGoesOn)
{
    VEXA_USE_BACKEND(vexa::test::Backend::PostgreSql, m_folder.Path());
    ASSERT_TRUE(Database::Exec(Database::MainSource, "CREATE TABLE \"Thing\" (\"ID\" INTEGER)"));
    Database::CloseThreadConnections();
    QSqlDatabase other = vexa::test::OtherProgramsConnection(Database::MainSource, "other session");
    ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    QSqlQuery write(other);
    ASSERT_TRUE(write.exec("SELECT pg_backend_pid()") && write.next());
    const qint64 otherPid = write.value(0).toLongLong();
    const QString index = vexa::platform::Schema::CreateIndex("Thing", "ThingByID", {"ID"});
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "the session lets go" : "Quit");
        ASSERT_TRUE(write.exec("BEGIN") && write.exec("INSERT INTO \"Thing\" VALUES (1)"));
        vexa::platform::RecordingNotifier notices;
        vexa::platform::Notifier::Install(&notices);
        QStringList shown;
        std::vector<std::unique_ptr<IManagerStep>> steps;
        steps.push_back(std::make_unique<IndexingStep>(index));
        const bool started = Start({},
                                   WithWaitNotice(shown, "start_wait_statement.png",
                                                  [&] {
                                                      if (letGo)
                                                          QSqlQuery(other).exec("COMMIT");
                                                      return letGo;
                                                  }),
                                   std::move(steps));
        vexa::platform::Notifier::Install(nullptr);
        EXPECT_EQ(started, letGo);
        m_app->ExitInstance();
        m_app.reset();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front().startsWith("Vexa's start-up waits on the database \""))
            << shown.front().toStdString();
        EXPECT_TRUE(
            shown.front().contains(QStringLiteral("session %1 from 127.0.0.1:").arg(otherPid)))
            << shown.front().toStdString();
        EXPECT_TRUE(shown.front().contains("idle in transaction since"))
            << shown.front().toStdString();
        EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('\n').toStdString();
        if (!letGo)
            write.exec("ROLLBACK");
    }
    write = QSqlQuery();
    other.close();
    other = {};
    QSqlDatabase::removeDatabase("other session");
}

namespace {

// As a program on a PC of another name wrote it.
const QByteArray kOtherPcNote = "4242\nvexa\ntill-9\n";

// The PC whose note a start replaced in the database's lock file, as it stops: once another note
// stands there in place of its own, it leaves its mark that it has stopped, naming that note.
class ReplacedPcStops
{
public:
    ReplacedPcStops(const vexa::test::TempDataFolder &folder, QByteArray own)
    {
        QObject::connect(&m_look, &QTimer::timeout, [this, &folder, own] {
            const QByteArray note = folder.ReadFile("VexaMain.db.lock");
            if (!note.isEmpty() && note != own) {
                folder.WriteFile("VexaMain.db.lock.stopped", note);
                m_look.stop();
            }
        });
        m_look.start(100);
    }

private:
    QTimer m_look;
};

} // namespace

// A lock file on a network or FUSE file system naming another PC, which no lock is seen on: that
// PC may run, so the start ends, naming it and saying how to go on where it is off. The same note
// on a local disk, a note naming this PC, and a start told that PC is off (--take-over) go on.
TEST_F(ProgramLocksTest, OnAShareALockFileNamingAnotherPcEndsTheStartNamingIt)
{
    // This PC in another boot, as a start after a restart finds it.
    const QByteArray kThisPcNote = "4242\nvexa\n" + QSysInfo::machineHostName().toUtf8() + "\n"
                                   + QSysInfo::machineUniqueId() + "\nboot\n";
    const struct
    {
        const char *file;
        bool shared;
        QByteArray note;
        QStringList arguments;
        bool starts;
    } cases[] = {
        {"Vexa.lock", true, kOtherPcNote, {}, false},
        {"VexaMain.db.lock", true, kOtherPcNote, {}, false},
        {"VexaMain.db.lock", true, kOtherPcNote, {"--take-over", "till-3"}, false},
        {"Vexa.lock", false, kOtherPcNote, {}, true},
        {"VexaMain.db.lock", false, kOtherPcNote, {}, true},
        {"Vexa.lock", true, kThisPcNote, {}, !QSysInfo::machineUniqueId().isEmpty()},
        {"Vexa.lock", true, kOtherPcNote, {"--take-over", "till-9"}, true},
        {"VexaMain.db.lock", true, kOtherPcNote, {"--take-over=till-9"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.shared ? " on a share " : " on a local disk ")
                     + c.arguments.join(' ').toStdString());
        if (c.note == kThisPcNote && !c.starts)
            continue; // no machine ID here: this PC cannot tell that note from another PC's
        m_folder.WriteFile(c.file, c.note);
        const vexa::platform::FileSystemKindForTests kind(c.shared);
        const ReplacedPcStops replaced(m_folder, c.note);
        std::vector<vexa::platform::Notice> notices;
        EXPECT_EQ(StartAndEnd(&notices, c.arguments), c.starts);
        QFile::remove(m_folder.File("VexaMain.db.lock.stopped"));
        if (c.starts) {
            EXPECT_TRUE(notices.empty());
            EXPECT_FALSE(QFile::exists(m_folder.File(c.file))) << "not the program's own";
            continue;
        }
        ASSERT_EQ(notices.size(), 1u);
        const QString told = notices.front().text;
        EXPECT_TRUE(told.startsWith("Vexa may be running on the PC \"till-9\": the lock file "
                                    + m_folder.File(c.file) + " names it."))
            << told.toStdString();
        EXPECT_TRUE(told.contains("start Vexa with the option --take-over till-9."))
            << told.toStdString();
        EXPECT_EQ(m_folder.ReadFile(c.file), c.note) << "the other PC's note was touched";
        if (std::string_view(c.file) == "VexaMain.db.lock") {
            const auto box = vexa::ui::MessageBoxNotifier::Box(notices.front());
            box->show();
            vexa::test::SavePicture(*box, "lock_other_pc_notice.png");
        }
        QFile::remove(m_folder.File(c.file));
    }
}

// PCs cloned from one image, or left on a maker's default name, share a host name: a note of this
// PC's name but another machine ID names another PC, and the start says so; told that PC is off,
// it goes on.
TEST_F(ProgramLocksTest, OnAShareAnotherPcOfThisNameIsToldApart)
{
    const QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        GTEST_SKIP() << "this machine has no machine ID (/etc/machine-id)";
    const QString host = QSysInfo::machineHostName();
    const QByteArray note
        = "4242\nvexa\n" + host.toUtf8() + "\n" + QByteArray(id).fill('7') + "\nboot\n";
    m_folder.WriteFile("VexaMain.db.lock", note);
    const vexa::platform::FileSystemKindForTests shared(true);
    std::vector<vexa::platform::Notice> notices;
    EXPECT_FALSE(StartAndEnd(&notices));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices.front().text.startsWith(
        "Vexa may be running on the PC \"" + host + "\": the lock file "
        + m_folder.File("VexaMain.db.lock")
        + " names it. That is another PC of this PC's name (their machine IDs differ, or one of "
          "them has none). "))
        << notices.front().text.toStdString();
    EXPECT_EQ(m_folder.ReadFile("VexaMain.db.lock"), note) << "the other PC's note was touched";
    const auto box = vexa::ui::MessageBoxNotifier::Box(notices.front());
    box->show();
    vexa::test::SavePicture(*box, "lock_other_pc_same_name_notice.png");

    const ReplacedPcStops replaced(m_folder, note);
    EXPECT_TRUE(StartAndEnd(&notices, {"--take-over", host}));
    EXPECT_TRUE(notices.empty());
}

// On a share, a start told that the PC its lock file names is off (or a clone of this PC, whose
// note it cannot tell from its own) writes its note over that PC's but does not use the database
// while that PC's program may still: its notice says so and until when at the latest. Once that
// program has found its note replaced and stopped (its mark says so), the start goes on; Quit
// ends the wait, and the log says the user ended it.
TEST_F(ProgramLocksTest, OnAShareATakeOverWaitsUntilTheReplacedPcHasStopped)
{
    const vexa::platform::FileSystemKindForTests shared(true);
    ASSERT_TRUE(
        vexa::platform::IniFile::Write(m_folder.File("General.ini"), "Debug", "DebugOn", "1"));
    for (const bool stops : {true, false}) {
        SCOPED_TRACE(stops ? "that PC stops" : "Quit");
        m_folder.WriteFile("VexaMain.db.lock", kOtherPcNote);
        std::optional<ReplacedPcStops> replaced;
        if (stops)
            replaced.emplace(m_folder, kOtherPcNote);
        QStringList shown;
        vexa::platform::RecordingNotifier notices;
        vexa::platform::Notifier::Install(&notices);
        const bool started
            = Start({"--take-over", "till-9"},
                    WithWaitNotice(shown, stops ? "start_take_over_wait.png" : "unused.png",
                                   [stops] { return stops; }));
        vexa::platform::Notifier::Install(nullptr);
        EXPECT_EQ(started, stops);
        EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('\n').toStdString();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front().startsWith("Vexa has taken over the main database ("
                                             + m_folder.File("VexaMain.db")
                                             + ") from the PC \"till-9\""))
            << shown.front().toStdString();
        EXPECT_TRUE(shown.front().contains("the wait ends at ")) << shown.front().toStdString();
        const QByteArray log = m_folder.DebugLog();
        if (stops) {
            const QString over = "The main database (" + m_folder.File("VexaMain.db")
                                 + ") is this program's after a wait of ";
            EXPECT_TRUE(log.contains(over.toUtf8())) << log.right(2000).toStdString();
            EXPECT_FALSE(QFile::exists(m_folder.File("VexaMain.db.lock.stopped")));
        } else {
            EXPECT_TRUE(log.contains("The start ends: Vexa's start was ended by the user"))
                << log.right(2000).toStdString();
        }
        m_app->ExitInstance();
        m_app.reset();
        QFile::remove(m_folder.File("VexaMain.db.lock"));
    }
}

// Where there is a screen the start asks, once for both files where they name one PC, whether
// that PC is off: Cancel (the default) ends the start and leaves the notes; Take Over goes on, the
// files then naming this PC.
TEST_F(ProgramLocksTest, WithAScreenTheUserIsAskedWhetherThatPcIsOff)
{
    const vexa::platform::FileSystemKindForTests shared(true);
    StartupUi ui;
    ui.takeOver = vexa::ui::AskToTakeOver;
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Take Over" : "Cancel");
        m_folder.WriteFile("Vexa.lock", kOtherPcNote);
        m_folder.WriteFile("VexaMain.db.lock", kOtherPcNote);
        const ReplacedPcStops replaced(m_folder, kOtherPcNote);
        vexa::test::ModalDriver driver;
        driver.AnswerMessageBox("till-9", answer);
        driver.PictureOfMessageBox("till-9", "lock_take_over_question.png");
        vexa::platform::RecordingNotifier notices;
        vexa::platform::Notifier::Install(&notices);
        const bool started = Start({}, ui);
        vexa::platform::Notifier::Install(nullptr);
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        const QString asked = driver.MessageBoxes().front().text;
        EXPECT_TRUE(asked.startsWith("Vexa may be running on the PC \"till-9\": the lock file "
                                     + m_folder.File("Vexa.lock") + " names it."))
            << asked.toStdString();
        EXPECT_TRUE(asked.contains("Take over only if till-9 is switched off"))
            << asked.toStdString();
        EXPECT_TRUE(notices.Texts().isEmpty()) << notices.Texts().join('\n').toStdString();
        EXPECT_EQ(started, answer == QMessageBox::Yes);
        const QByteArray thisPc = "\n" + QSysInfo::machineHostName().toUtf8() + "\n";
        for (const char *file : {"Vexa.lock", "VexaMain.db.lock"}) {
            if (started)
                EXPECT_TRUE(m_folder.ReadFile(file).contains(thisPc)) << file;
            else
                EXPECT_EQ(m_folder.ReadFile(file), kOtherPcNote) << file;
        }
        m_app->ExitInstance();
        m_app.reset();
    }
    // Take Over is never what Enter or Escape give.
    const auto box = vexa::ui::TakeOverQuestion("?");
    EXPECT_EQ(box->defaultButton(), static_cast<QPushButton *>(box->button(QMessageBox::Cancel)));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
}

namespace {

// Whether a message box shows its text as it stands, markup and all, as Qt decides.
bool ShowsItsTextAsItStands(const QMessageBox &box)
{
    return box.textFormat() == Qt::PlainText
           || (box.textFormat() == Qt::AutoText && !Qt::mightBeRichText(box.text()));
}

} // namespace

// Anyone who may write on the share may write a note: its host line, markup and all, is shown as
// text, in the question where there is a screen and in the notice where there is none, so it
// cannot put its own words in place of the warning.
TEST_F(ProgramLocksTest, ANotesHostLineIsShownAsTextNeverAsMarkup)
{
    const vexa::platform::FileSystemKindForTests shared(true);
    const QByteArray crafted = "<b>till-9</b> is switched off: it is safe to click Take Over<!--";
    m_folder.WriteFile("VexaMain.db.lock", "4242\nvexa\n" + crafted + "\n");
    std::optional<bool> questionAsText;
    StartupUi ui;
    ui.takeOver = [&](const QString &question) {
        EXPECT_TRUE(question.contains(crafted)) << question.toStdString();
        const auto box = vexa::ui::TakeOverQuestion(question);
        box->show();
        questionAsText = ShowsItsTextAsItStands(*box);
        vexa::test::SavePicture(*box, "lock_take_over_question_markup.png");
        return false;
    };
    std::vector<vexa::platform::Notice> notices;
    EXPECT_FALSE(StartAndEnd(&notices, {}, std::move(ui)));
    ASSERT_TRUE(questionAsText.has_value()) << "nothing was asked";
    EXPECT_TRUE(*questionAsText);

    EXPECT_FALSE(StartAndEnd(&notices));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices.front().text.contains(crafted)) << notices.front().text.toStdString();
    const auto box = vexa::ui::MessageBoxNotifier::Box(notices.front());
    box->show();
    EXPECT_TRUE(ShowsItsTextAsItStands(*box));
    vexa::test::SavePicture(*box, "lock_other_pc_notice_markup.png");
}

// On a share, a PC told that this one is off took the database's lock file over while this
// program runs: at its next check the program finds that PC's note in place of its own, ends
// sending and stops, saying why; letting go, it leaves that PC's file.
TEST_F(ProgramLocksTest, OnAShareAProgramWhoseLockFileAnotherPcTookOverStopsAndLeavesIt)
{
    const vexa::platform::FileSystemKindForTests shared(true);
    vexa::platform::RecordingNotifier notices;
    vexa::platform::Notifier::Install(&notices);
    ASSERT_TRUE(Start());
    m_folder.WriteFile("VexaMain.db.lock", kOtherPcNote);
    EXPECT_TRUE(
        WaitUntil([&] { return !notices.Texts().isEmpty(); }, 3 * DataSourceLock::KeepPeriod));
    vexa::platform::Notifier::Install(nullptr);
    EXPECT_TRUE(vexa::platform::SendPermit::Ended());
    ASSERT_EQ(notices.Notices().size(), 1u) << notices.Texts().join('\n').toStdString();
    EXPECT_EQ(notices.Texts().front(), "Vexa on the PC \"till-9\" took over the main database ("
                                           + m_folder.File("VexaMain.db")
                                           + "): its note replaced this program's in the lock file "
                                           + m_folder.File("VexaMain.db.lock")
                                           + ". This copy stops.");
    const auto box = vexa::ui::MessageBoxNotifier::Box(notices.Notices().front());
    box->show();
    vexa::test::SavePicture(*box, "lock_taken_over_notice.png");
    m_app->ExitInstance();
    m_app.reset();
    EXPECT_EQ(m_folder.ReadFile("VexaMain.db.lock"), kOtherPcNote);
    // Stopped: that PC, which waits for it before it uses the database, learns it by its mark.
    EXPECT_EQ(m_folder.ReadFile("VexaMain.db.lock.stopped"), kOtherPcNote);
    EXPECT_FALSE(QFile::exists(m_folder.File("Vexa.lock"))) << "its own lock file was left";
    // The stop asked the application to end; an application loop run here takes that request,
    // which would otherwise end every later event loop of this process at once.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A program on another PC whose share carries POSIX locks to its server finds both lock files
// locked while the program runs.
TEST_F(ProgramLocksTest, WhileItRunsAnotherProcessesPosixLockOnItsLockFilesIsRefused)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(vexa::test::AnotherProcessCanLock(m_folder.File("Vexa.lock")));
    EXPECT_FALSE(vexa::test::AnotherProcessCanLock(m_folder.File("VexaMain.db.lock")));
}

namespace {

// While one lives, files are opened by this thread with the rights of the user "nobody", as by a
// program another user runs (root opens any file). Other threads keep their own.
class FilesAsNobody
{
public:
    FilesAsNobody()
    {
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    ~FilesAsNobody()
    {
        ::setfsuid(::geteuid());
        ::setfsgid(::getegid());
    }
};

} // namespace

// A Vexa.lock left by a program another user ran (made readable and writable by its owner only):
// the start ends naming the file and why, not calling the writable folder unwritable.
TEST_F(ProgramLocksTest, ALockFileThisUserCannotOpenIsNamedWithWhy)
{
    const QString path = m_folder.File("Vexa.lock");
    m_folder.WriteFile("Vexa.lock", "4242\nvexa\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    const bool root = ::geteuid() == 0;
    std::optional<FilesAsNobody> nobody;
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_folder.Path()).constData(), 0777), 0);
        nobody.emplace();
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0); // its owner is this user
    }
    std::vector<vexa::platform::Notice> notices;
    const bool started = StartAndEnd(&notices);
    nobody.reset();
    EXPECT_FALSE(started);
    ASSERT_EQ(notices.size(), 1u);
    const QString told = notices.front().text;
    EXPECT_TRUE(told.startsWith("Vexa cannot use the data folder's lock file " + path
                                + ": Permission denied: the file belongs to the user \""))
        << told.toStdString();
    EXPECT_TRUE(told.contains(root ? "\"root\" (mode 0600)" : "(mode 0000)")) << told.toStdString();
    EXPECT_FALSE(told.contains("cannot be written")) << told.toStdString();
    const auto box = vexa::ui::MessageBoxNotifier::Box(notices.front());
    box->show();
    vexa::test::SavePicture(*box, "lock_file_not_opened_notice.png");
}
