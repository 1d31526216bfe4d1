// The program as a user starts it: an empty data folder is filled with its default settings, the
// debug log lands there, a second copy on the same data folder refuses to run beside the first,
// and a stopped program still runs its shutdown.
#include "app/defaultfiles.h"
#include "modemsim/modemsimulator.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/inifile.h"
#include "platform/sqlitecopy.h"
#include "support/backend.h"
#include "support/qtlockfile.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The day's debug log, whatever the day is.
QByteArray DebugLog(const QString &dir)
{
    QByteArray all;
    for (const QString &name : QDir(dir).entryList({"VexaDebug*.txt"}, QDir::Files, QDir::Name)) {
        QFile file(dir + "/" + name);
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// A running copy holds the lock file in its data folder.
bool StartedOn(const QString &data)
{
    return vexa::test::WaitUntil([&] { return QFile::exists(data + "/Vexa.lock"); },
                                 std::chrono::seconds(30));
}

// A new data folder names the modem interface, and a program that finds no modem stops at
// start: each program here has a simulated modem as COM1 of its data folder.
class Program
{
public:
    explicit Program(const QStringList &arguments)
    {
        QString error;
        EXPECT_TRUE(m_modem.Start(&error)) << error.toStdString();
        const QString data = arguments.value(arguments.indexOf("--data") + 1);
        EXPECT_TRUE(QDir().mkpath(data));
        const QString eim = data + "/EIM.ini";
        if (!QFile::exists(eim))
            for (const auto &file : DefaultDataFiles())
                if (file.name == "EIM.ini") {
                    QFile out(eim);
                    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
                    out.write(file.contents);
                }
        EXPECT_TRUE(
            vexa::platform::IniFile::Write(eim, "SerialPorts", "COM1", m_modem.DevicePath()));
        m_process.setWorkingDirectory(QDir::tempPath());
        m_process.start(VEXA_PROGRAM, arguments);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess &Process() { return m_process; }
    // Ends the program as a service manager would, and returns its exit code.
    int Terminate()
    {
        m_process.terminate();
        EXPECT_TRUE(m_process.waitForFinished(30000));
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    vexa::modemsim::ModemSimulator m_modem;
    QProcess m_process;
};

// The program and the libraries of this build it loads, copied to a folder every user may enter.
// Another user cannot reach the build tree of a checkout only its owner may enter (root's home, a
// private temporary folder); run from the copy, with LD_LIBRARY_PATH naming it, the program meets
// the fault a test is about instead of a loader error.
class ProgramCopy
{
public:
    ProgramCopy()
    {
        const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                              | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                              | QFile::ExeOther;
        if (!m_dir.isValid() || !QFile::setPermissions(m_dir.path(), everyone)) {
            m_error = "cannot make a folder for the copy";
            return;
        }
        QStringList files{VEXA_PROGRAM};
        // Each library the loader finds for the program inside the build tree, by the name the
        // program asks for ("libvexaagentapi.so.1 => /.../libvexaagentapi.so.1 (0x...)").
        QProcess ldd;
        ldd.start("ldd", {VEXA_PROGRAM});
        if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0) {
            m_error = "ldd failed: " + ldd.readAllStandardError();
            return;
        }
        QStringList names{QFileInfo(VEXA_PROGRAM).fileName()};
        const QString build = QDir(VEXA_BUILD_DIR).canonicalPath() + "/";
        for (const QByteArray &line : ldd.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 3 && words[1] == "=>"
                && QFileInfo(QString::fromLocal8Bit(words[2]))
                       .canonicalFilePath()
                       .startsWith(build)) {
                files << QString::fromLocal8Bit(words[2]);
                names << QString::fromLocal8Bit(words[0]);
            }
        }
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString target = m_dir.filePath(names[i]);
            if (!QFile::copy(files[i], target) || !QFile::setPermissions(target, everyone)) {
                m_error = "cannot copy " + files[i].toUtf8();
                return;
            }
        }
        m_program = m_dir.filePath(names[0]);
    }
    // Empty when the copy failed (Error says why).
    QString Program() const { return m_program; }
    QByteArray Error() const { return m_error; }
    QStringList Libraries() const { return QDir(m_dir.path()).entryList({"*.so*"}); }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_LIBRARY_PATH", m_dir.path());
        return environment;
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + "/vexa-program-XXXXXX"};
    QString m_program;
    QByteArray m_error;
};

} // namespace

TEST(Program, StartsOnAnEmptyDataFolderAndLogsItsStartAndShutdown)
{
    vexa::test::TempDataFolder folder;
    const QString data = folder.File("data");
    ASSERT_TRUE(QDir().mkpath(data));
    {
        QFile ini(data + "/General.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Debug]\nDebugOn=1\n");
    }
    Program vexa({"--data", data});
    ASSERT_TRUE(vexa::test::WaitUntil(
        [&] { return DebugLog(data).contains("\tNOTE: Resource Handler Init Completed\r\n"); },
        std::chrono::seconds(30)))
        << vexa.Process().readAllStandardError().constData();
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Starting ResourceHandler Init ...\r\n"));
    // The address book starts first, on its default search table and a new database.
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Address Book Init Completed\r\n"));
    EXPECT_TRUE(QFile::exists(data + "/AddressBook.ini"));
    EXPECT_TRUE(QFile::exists(data + "/VexaMain.db"));
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Agent Manager Init Completed\r\n"));
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Transaction Manager Init Completed\r\n"));
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Event Manager Init Completed\r\n"));
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Auto Response Manager Init Completed\r\n"));
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Appt Book Manager Init Completed\r\n"));
    // The external interface manager starts last, on the default EIM.ini, with the modem found.
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: EI Manager Init Completed\r\n"));
    // The other default files are written beside the existing General.ini, which is kept.
    EXPECT_EQ(folder.ReadFile("data/General.ini"), "[Debug]\nDebugOn=1\n");

    EXPECT_EQ(vexa.Terminate(), 0) << vexa.Process().readAllStandardError().constData();
    EXPECT_TRUE(DebugLog(data).endsWith("\tNOTE: Address Book CleanUp Completed\r\n"));
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: EIReceiver Thread exited\r\n"));
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Auto Response Loop Thread exited\r\n"));
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: Event Manager Worker Thread exited\r\n"));
    EXPECT_TRUE(
        DebugLog(data).contains("\tNOTE: Appointment Book Manager Worker Thread exited\r\n"));
}

TEST(Program, FillsAnEmptyDataFolder)
{
    vexa::test::TempDataFolder folder;
    const QString data = folder.File("data");
    Program vexa({"--data", data});
    ASSERT_TRUE(StartedOn(data));
    EXPECT_TRUE(QFile::exists(data + "/General.ini"));
    EXPECT_EQ(vexa.Terminate(), 0);
    EXPECT_FALSE(QFile::exists(data + "/Vexa.lock")) << "the lock goes with the program";
}

TEST(Program, ASecondCopyOnTheSameDataFolderRefusesToRun)
{
    vexa::test::TempDataFolder folder;
    const QString data = folder.File("data");
    ASSERT_TRUE(QDir().mkpath(data));
    folder.WriteFile("data/General.ini", "[Debug]\nDebugOn=1\n");
    Program first({"--data", data});
    ASSERT_TRUE(StartedOn(data));
    ASSERT_TRUE(vexa::test::WaitUntil(
        [&] { return DebugLog(data).contains("NOTE: Resource Handler Init Completed"); },
        std::chrono::seconds(30)));

    Program second({"--data", data});
    ASSERT_TRUE(second.Process().waitForFinished(30000));
    EXPECT_NE(second.Process().exitCode(), 0);
    EXPECT_TRUE(second.Process().readAllStandardError().contains("Vexa is already running!"));
    // The second copy started no manager: only the first one's start-up is in the log.
    EXPECT_EQ(DebugLog(data).count("NOTE: Starting ResourceHandler Init ..."), 1);

    EXPECT_EQ(first.Process().state(), QProcess::Running) << "the running copy is not touched";
    EXPECT_EQ(first.Terminate(), 0);

    // Once the first copy has ended, the data folder is free again.
    ASSERT_FALSE(QFile::exists(data + "/Vexa.lock"));
    Program third({"--data", data});
    ASSERT_TRUE(StartedOn(data));
    EXPECT_EQ(third.Process().state(), QProcess::Running);
    EXPECT_EQ(third.Terminate(), 0);
}

// A program killed while it ran leaves its lock files naming its process ID, which another copy
// of the program on another data folder may have now: files naming a live process of the same
// name block no start, once no process holds them.
TEST(Program, LockFilesNamingAnotherRunningCopyBlockNoStart)
{
    vexa::test::TempDataFolder folder;
    const QString running = folder.File("running"), next = folder.File("next");
    for (const char *name : {"running", "next"}) {
        ASSERT_TRUE(QDir().mkpath(folder.File(name)));
        folder.WriteFile(QString(name) + "/General.ini", "[Debug]\nDebugOn=1\n");
    }
    const auto started = [](const QString &data) {
        return vexa::test::WaitUntil(
            [&] { return DebugLog(data).contains("NOTE: Resource Handler Init Completed"); },
            std::chrono::seconds(30));
    };
    Program first({"--data", running});
    ASSERT_TRUE(started(running)) << first.Process().readAllStandardError().constData();
    const QByteArray left = vexa::test::QtLockFileNaming(
        first.Process().processId(), QFileInfo(VEXA_PROGRAM).fileName().toUtf8(), folder.Path());
    ASSERT_TRUE(left.startsWith(QByteArray::number(first.Process().processId()).append('\n')));
    for (const char *lock : {"Vexa.lock", "VexaMain.db.lock"})
        folder.WriteFile("next/" + QString(lock), left);

    Program second({"--data", next});
    EXPECT_TRUE(started(next)) << second.Process().readAllStandardError().constData();
    EXPECT_EQ(first.Process().state(), QProcess::Running);
    EXPECT_EQ(second.Terminate(), 0);
    EXPECT_EQ(first.Terminate(), 0);
}

TEST(Program, RefusesAnUnknownMode)
{
    vexa::test::TempDataFolder folder;
    Program vexa({"--data", folder.File("data"), "--mode", "kiosk"});
    ASSERT_TRUE(vexa.Process().waitForFinished(30000));
    EXPECT_NE(vexa.Process().exitCode(), 0);
    EXPECT_TRUE(vexa.Process().readAllStandardError().contains("--mode"));
}

namespace {

// The tables of the data source, as the database lists them.
QStringList Tables(const QString &dataSource)
{
    using vexa::platform::Database;
    const QString sql = Database::IsSqlite(dataSource)
                            ? "SELECT name FROM sqlite_master WHERE type = 'table'"
                            : "SELECT table_name FROM information_schema.tables WHERE "
                              "table_schema = current_schema()";
    QStringList names;
    const auto result = Database::Select(dataSource, sql, {}, [&](const QSqlQuery &row) {
        names << row.value(0).toString();
        return true;
    });
    EXPECT_TRUE(result) << result.error.toStdString();
    return names;
}

using ProgramOnBackend = vexa::test::BackendTest;
VEXA_INSTANTIATE_ON_BACKENDS(ProgramOnBackend);

} // namespace

// A shop that keeps its data on a database server starts the program on an empty database: every
// engine creates its tables there, and a stop by the service manager still runs the shutdown.
TEST_P(ProgramOnBackend, CreatesEveryTableOnAnEmptyDatabaseAndStopsOnSigterm)
{
    const QString data = m_dataFolder.Path();
    ASSERT_TRUE(vexa::platform::IniFile::Write(data + "/General.ini", "Debug", "DebugOn", "1"));
    Program vexa({"--data", data});
    ASSERT_TRUE(vexa::test::WaitUntil(
        [&] { return DebugLog(data).contains("\tNOTE: Resource Handler Init Completed\r\n"); },
        std::chrono::seconds(30)))
        << DebugLog(data).constData() << vexa.Process().readAllStandardError().constData();
    EXPECT_EQ(vexa.Terminate(), 0) << vexa.Process().readAllStandardError().constData();
    EXPECT_TRUE(DebugLog(data).endsWith("\tNOTE: Address Book CleanUp Completed\r\n"));
    EXPECT_FALSE(DebugLog(data).contains("ERROR")) << DebugLog(data).constData();

    const QStringList tables = Tables(vexa::platform::Database::MainSource);
    for (const char *table : {"User",
                              "UserGrp",
                              "UserGrpMembers",
                              "Agent",
                              "TransactionRecord",
                              "Event",
                              "EventRecipient",
                              "Schedule",
                              "ScheduleRecipient",
                              "ScheduleTiming",
                              "Template",
                              "MsgTag",
                              "AutoResponse",
                              "AutoResponseSender",
                              "AutoResponseMsgPattern",
                              "AutoResponseAction",
                              "PatternDetail",
                              "ActionDetail",
                              "eVoucher",
                              "eVoucherItem",
                              "Password",
                              "Accounts",
                              "AccountsItem",
                              "AccountsDesc",
                              "AccountsType",
                              "AccountsPaymentType",
                              "AccountTimeSettings",
                              "BalanceLoad",
                              "SIMInfo"})
        EXPECT_TRUE(tables.contains(table, Qt::CaseSensitive)) << table;
}

// A restore waits beside the live database until the next start, which puts it in place before
// any engine opens the database.
TEST(Program, ARestoredArchiveIsInUseAfterARestart)
{
    using vexa::platform::SqliteCopy;
    vexa::test::TempDataFolder folder;
    const QString data = folder.Path();
    folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
    const auto started = [&](int times) {
        return vexa::test::WaitUntil(
            [&] { return DebugLog(data).count("NOTE: Resource Handler Init Completed") == times; },
            std::chrono::seconds(30));
    };
    {
        Program first({"--data", data});
        ASSERT_TRUE(started(1)) << first.Process().readAllStandardError().constData();
        EXPECT_EQ(first.Terminate(), 0);
    }

    // An archive of that database, with a mark of its own, restored as the dialog does.
    ASSERT_TRUE(QDir().mkpath(folder.File("archive")));
    const QString archive = folder.File("archive/VexaMain.db");
    ASSERT_TRUE(SqliteCopy::Copy(data + "/VexaMain.db", archive).ok);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "archive");
        db.setDatabaseName(archive);
        ASSERT_TRUE(db.open());
        QSqlQuery mark(db);
        ASSERT_TRUE(mark.exec("CREATE TABLE Mark (text TEXT)"));
        ASSERT_TRUE(mark.exec("INSERT INTO Mark VALUES ('restored')"));
    }
    QSqlDatabase::removeDatabase("archive");
    const QString staged = SqliteCopy::StagedFile(vexa::platform::Database::MainSource);
    ASSERT_EQ(staged, data + "/VexaMain.db.restore");
    ASSERT_TRUE(SqliteCopy::Copy(archive, staged).ok);

    Program second({"--data", data});
    ASSERT_TRUE(started(2)) << second.Process().readAllStandardError().constData();
    EXPECT_TRUE(DebugLog(data).contains("\tNOTE: The restored database is now in use: "));
    EXPECT_EQ(second.Terminate(), 0);
    EXPECT_FALSE(QFile::exists(staged));
    QStringList marks;
    const auto read
        = vexa::platform::Database::Select(vexa::platform::Database::MainSource,
                                           "SELECT text FROM Mark", {}, [&](const QSqlQuery &row) {
                                               marks << row.value(0).toString();
                                               return true;
                                           });
    ASSERT_TRUE(read) << read.error.toStdString();
    EXPECT_EQ(marks, QStringList{"restored"});
    vexa::platform::Database::CloseThreadConnections();
}

// A data folder the program may only read (installed by root, run by a user) must be named as
// the fault. It was once reported as "Vexa is already running!", sending the user to look for a
// copy that did not exist. The user runs a copy of the program outside the build tree, so the
// test shows that fault wherever the checkout lies, one only its owner may enter included.
TEST(Program, ADataFolderItCannotWriteIsSaidSoAndTheProgramEnds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs the program as nobody, which needs root";
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is needed to run the program as nobody";
    const ProgramCopy copy;
    ASSERT_FALSE(copy.Program().isEmpty()) << copy.Error().constData();
    // The libraries of this build the program links are part of the copy.
    EXPECT_TRUE(copy.Libraries().contains("libvexaagentapi.so.1"))
        << copy.Libraries().join(' ').toStdString();
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "with its default files" : "empty");
        vexa::test::TempDataFolder folder;
        const QString data = folder.File("data");
        ASSERT_TRUE(QDir().mkpath(data));
        if (filled)
            for (const auto &file : DefaultDataFiles())
                folder.WriteFile("data/" + file.name, file.contents);
        // Others may enter both folders but write neither.
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                              | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                              | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(folder.Path(), readable));
        ASSERT_TRUE(QFile::setPermissions(data, readable));

        QProcess vexa;
        vexa.setWorkingDirectory(QDir::tempPath());
        vexa.setProcessEnvironment(copy.Environment());
        vexa.start(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups", copy.Program(),
                             "--data", data});
        ASSERT_TRUE(vexa.waitForFinished(30000));
        const QByteArray errors = vexa.readAllStandardError();
        EXPECT_NE(vexa.exitCode(), 0);
        EXPECT_TRUE(
            errors.contains(QByteArray("The data folder " + data.toUtf8() + " cannot be written")))
            << errors.constData();
        EXPECT_FALSE(errors.contains("already running"));
        EXPECT_FALSE(QFile::exists(data + "/Vexa.lock"));
    }
}

// `make run` on a machine without a modem device, started as the Makefile starts it: the program
// runs on its own data folder with the modem simulator as its modem, says so, and an SMS that
// reaches the simulated modem and the answer sent through it are in the transaction log.
TEST(Program, MakeRunWithoutAModemDeviceRunsOnTheSimulatedModem)
{
    vexa::test::TempDataFolder folder;
    const QString data = folder.Path();
    folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
    folder.WriteFile("ARS.ini", "[FitNoRules]\nActive=1\nMsgType=0\nMessage=Thank you\n");
    const QString noDevices = folder.File("tty");
    ASSERT_TRUE(QDir().mkpath(noDevices));

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VEXA_TRY_DATA", data);
    environment.insert("VEXA_TTY_CLASS", noDevices);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(QDir::tempPath());
    run.start("sh", {VEXA_RUN_SCRIPT, VEXA_BUILD_DIR});
    ASSERT_TRUE(vexa::test::WaitUntil(
        [&] { return DebugLog(data).contains("\tNOTE: Resource Handler Init Completed\r\n"); },
        std::chrono::seconds(60)))
        << DebugLog(data).constData() << run.readAllStandardError().constData();
    const QByteArray said = "vexa: no modem device found: running on " + data.toUtf8()
                            + " with the modem simulator as its modem (COM1).";
    EXPECT_TRUE(run.readAllStandardError().contains(said));
    EXPECT_EQ(vexa::platform::IniFile::Read(data + "/EIM.ini", "SerialPorts", "COM1"),
              data + "/modem");

    {
        QFile control(data + "/modem.ctl");
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
        control.write("sms from=+4512345678 text=Hello\n");
    }
    QStringList rows;
    const auto logged = [&] {
        rows.clear();
        vexa::platform::Database::Select(
            vexa::platform::Database::MainSource,
            "SELECT \"TransactionType\", \"PhoneNum\", \"Message\", \"Success\" FROM "
            "\"TransactionRecord\" ORDER BY \"TransactionID\"",
            {}, [&rows](const QSqlQuery &row) {
                rows << QStringList{row.value(0).toString(), row.value(1).toString(),
                                    row.value(2).toString(), row.value(3).toString()}
                            .join('|');
                return true;
            });
        vexa::platform::Database::CloseThreadConnections();
        return rows.size() == 2;
    };
    EXPECT_TRUE(vexa::test::WaitUntil(logged, std::chrono::seconds(30)))
        << rows.join('\n').toStdString() << DebugLog(data).constData();
    EXPECT_EQ(rows, (QStringList{"1|+4512345678|Hello|1", "0|+4512345678|Thank you|1"}));

    run.terminate();
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
    EXPECT_TRUE(DebugLog(data).endsWith("\tNOTE: Address Book CleanUp Completed\r\n"));
}
