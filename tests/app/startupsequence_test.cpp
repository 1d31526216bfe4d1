// Start-up stops at the first failing manager and shutdown must then stop exactly the managers that
// exist, in its own order, joining their threads before deleting them. A wrong order or a skipped
// manager leaves threads running over freed memory or modems open; these tests fail at every
// point of the sequence with test managers.
#include "app/quitonsignal.h"
#include "app/startupsequence.h"
#include "core/icmp.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/workerthread.h"
#include "support/tempdatafolder.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

using vexa::platform::FixedClock;
using vexa::platform::ScopedClock;

namespace {

using Events = std::vector<QString>;

// The slots are listed in start-up order, and the tests depend on that order. Alive() reports
// names in this order, and a case's first managersCreated entries are taken as the managers
// expected to exist.
const std::vector<std::pair<ManagerSlot, QString>> Slots{
    {ManagerSlot::AddressBook, "AddressBook"},
    {ManagerSlot::Tools, "Tools"},
    {ManagerSlot::Agents, "Agents"},
    {ManagerSlot::Transactions, "Transactions"},
    {ManagerSlot::Events, "Events"},
    {ManagerSlot::Scheduler, "Scheduler"},
    {ManagerSlot::AutoResponse, "AutoResponse"},
    {ManagerSlot::ApptBk, "ApptBk"},
    {ManagerSlot::EIManager, "EIManager"},
};

// A manager that fails where the test says, with a worker thread of its own.
class TestStep : public IManagerStep
{
public:
    // Every step, and the progress bar, pushes into one shared Events list, so the list records
    // the order of calls across all managers.
    TestStep(ManagerSlot slot, QString name, Events &events, bool createFails, int initCode)
        : m_slot(slot), m_name(std::move(name)), m_events(events), m_createFails(createFails),
          m_initCode(initCode)
    {
    }
    ManagerSlot Slot() const override { return m_slot; }
    // A step whose Create fails never exists, so the sequence must neither stop nor destroy it,
    // and Alive() leaves it out.
    bool Create(CResourceHandler &) override
    {
        m_events.push_back("create " + m_name);
        m_exists = !m_createFails;
        return m_exists;
    }
    // The worker starts whatever code Init returns, so a step that fails in Init still has a live
    // thread and must be stopped before it is destroyed. Its second callback is the only thing
    // that sets m_threadDone, which Destroy checks.
    int Init(CResourceHandler &) override
    {
        m_events.push_back("init " + m_name);
        m_threadDone = false;
        m_worker.Start(
            m_name, std::chrono::hours(1), [] {}, [this] { m_threadDone = true; });
        return m_initCode;
    }
    bool Exists(const CResourceHandler &) const override { return m_exists; }
    // Stop is where the worker ends. If CleanUp called Destroy first, the destroy event would
    // carry " while running" and no longer match the expected list.
    void Stop(CResourceHandler &) override
    {
        m_events.push_back("stop " + m_name);
        m_worker.Stop();
    }
    void Destroy(CResourceHandler &) override
    {
        // Deleting while the thread may still run is the fault this guards against.
        m_events.push_back(
            QString("destroy %1%2")
                .arg(m_name, m_worker.IsRunning() || !m_threadDone ? " while running" : ""));
        m_exists = false;
    }
    bool Alive() const { return m_exists; }

private:
    ManagerSlot m_slot;
    QString m_name;
    Events &m_events;
    bool m_createFails;
    int m_initCode;
    bool m_exists = false;
    // The flag starts true so that a step whose Init never ran, and so never started a thread, is
    // not reported as running.
    std::atomic<bool> m_threadDone{true};
    vexa::platform::WorkerThread m_worker;
};

// The destructor's "progress closed" event shows that the sequence releases the bar it made, and
// at what point.
class RecordingProgress : public vexa::platform::IProgress
{
public:
    explicit RecordingProgress(Events &events) : m_events(events) {}
    ~RecordingProgress() override { m_events.push_back("progress closed"); }
    void SetTitle(const QString &title) override { m_events.push_back("title " + title); }
    void SetRange(int lower, int upper) override
    {
        m_events.push_back(QString("range %1-%2").arg(lower).arg(upper));
    }
    void SetStep(int step) override { m_events.push_back(QString("step %1").arg(step)); }
    void SetText(const QString &text) override { m_events.push_back("text " + text); }
    void StepIt() override { m_events.push_back("+"); }
    void SetPos(int pos) override { m_events.push_back(QString("pos %1").arg(pos)); }

private:
    Events &m_events;
};

class RecordingSplash : public vexa::platform::ISplash
{
public:
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    bool shown = false;
};

// When createFails is set, initCode is ignored, because Init never runs on a step that was not
// created.
struct Failure
{
    ManagerSlot slot;
    bool createFails;
    int initCode;
};

class StartupSequenceTest : public ::testing::Test
{
protected:
    // Releasing the handler singleton gives the next start a fresh one; the looping test calls
    // this itself between cases.
    void TearDown() override { CResourceHandler::Release(); }

    // Runs start-up with every manager present, failing as given; returns the code.
    int Start(std::optional<Failure> failure, bool startupLogin = false,
              std::function<bool()> login = {}, std::function<bool()> stopRequested = {})
    {
        // Turning debug on is what makes start-up write the log that Notes() reads. The second
        // form also switches on the start-up login.
        m_folder.WriteFile("General.ini", startupLogin
                                              ? "[Debug]\nDebugOn=1\n[AccessControl]\nStartup=1\n"
                                              : "[Debug]\nDebugOn=1\n");
        // The sequence owns the steps. m_steps keeps raw pointers that stay valid while m_sequence
        // holds them, and each new Start overwrites all nine entries.
        std::vector<std::unique_ptr<IManagerStep>> steps;
        // Given in reverse: the sequence orders the steps by slot, not by list position.
        for (auto it = Slots.rbegin(); it != Slots.rend(); ++it) {
            const bool here = failure && failure->slot == it->first;
            auto step = std::make_unique<TestStep>(it->first, it->second, m_events,
                                                   here && failure->createFails,
                                                   here ? failure->initCode : 0);
            m_steps[it->first] = step.get();
            steps.push_back(std::move(step));
        }
        StartupUi ui;
        ui.splash = &m_splash;
        ui.makeProgress = [this] { return std::make_unique<RecordingProgress>(m_events); };
        // Without a login function the prompt returns false, which start-up treats as a cancelled
        // login.
        ui.login = [this, login] {
            m_events.push_back("login");
            return login ? login() : false;
        };
        ui.stopRequested = std::move(stopRequested);
        m_sequence = std::make_unique<StartupSequence>(std::move(steps), std::move(ui));
        // The return value is the start-up code: 0 on success, a failure code from the table, or
        // one of the sequence's own constants.
        return m_sequence->Init(*CResourceHandler::GetInstance(), CResourceHandler::Standalone);
    }

    QStringList Alive() const
    {
        QStringList names;
        for (const auto &[slot, name] : Slots)
            if (m_steps.at(slot)->Alive())
                names << name;
        return names;
    }

    // The debug log's NOTE texts, in order.
    QStringList Notes() const
    {
        QStringList notes;
        // The log's file name comes from the fixed clock's date. Each NOTE line's text is taken
        // after the 6-character "NOTE: " marker, so a line ending "\tNOTE: Start CleanUp" gives
        // "Start CleanUp".
        for (const QByteArray &line : m_folder.ReadFile("VexaDebug20260412.txt").split('\n'))
            if (line.contains("\tNOTE: "))
                notes << QString::fromLatin1(line.mid(line.indexOf("NOTE: ") + 6).trimmed());
        return notes;
    }

    // This keeps only the events that begin with the prefix, in order; for example "+" keeps just
    // the progress steps.
    Events Only(const QString &prefix) const
    {
        Events kept;
        for (const QString &event : m_events)
            if (event.startsWith(prefix))
                kept.push_back(event);
        return kept;
    }

    vexa::test::TempDataFolder m_folder;
    // With a fixed clock, the log file name and its contents stay the same on every run.
    FixedClock m_clock{QDateTime(QDate(2026, 4, 12), QTime(8, 0))};
    // Members are destroyed in reverse order, so the clock is uninstalled before m_clock itself
    // goes away.
    ScopedClock m_installed{&m_clock};
    Events m_events;
    std::map<ManagerSlot, TestStep *> m_steps;
    RecordingSplash m_splash;
    // Declared last so it is destroyed first, while m_events, which its steps and progress bar
    // still refer to, is still alive.
    std::unique_ptr<StartupSequence> m_sequence;
};

// These are the start-up notes, in start order; a run that stops early logs only a leading part of
// this list.
const QStringList InitNotes{
    "Address Book Init Completed",
    "Tools Manager Init Completed",
    "Agent Manager Init Completed",
    "Transaction Manager Init Completed",
    "Event Manager Init Completed",
    "Scheduler Init Completed",
    "Auto Response Manager Init Completed",
    "Appt Book Manager Init Completed",
    "EI Manager Init Completed",
};

// These are the clean-up notes, in shutdown order. They are written in full even when few managers
// existed.
const QStringList CleanUpNotes{
    "Start CleanUp",
    "EI Manager CleanUp Completed",
    "Auto Response CleanUp Completed",
    "Appointment Book CleanUp Completed",
    "Scheduler CleanUp Completed",
    "Event Manager CleanUp Completed",
    "Transaction Manager CleanUp Completed",
    "Agent Manager CleanUp Completed",
    "Tools Manager CleanUp Completed",
    "Address Book CleanUp Completed",
};

// Shutdown order, by slot name.
const QStringList StopOrder{"EIManager",    "AutoResponse", "ApptBk", "Scheduler",  "Events",
                            "Transactions", "Agents",       "Tools",  "AddressBook"};

} // namespace

// Each case fails either Create or Init of one slot. A failed Create returns that component's code
// (901 for Tools) and leaves only the managers before it. A failed Init passes the step's own code
// through and keeps the failing manager too.
TEST_F(StartupSequenceTest, EveryFailurePointStopsThereAndCleansUpExactlyWhatExists)
{
    struct Case
    {
        const char *name;
        std::optional<Failure> failure;
        int expectedCode;
        // Worked example: "tools not created" leaves 1 (AddressBook), while "accounts database"
        // leaves 2, because Tools was created before its Init failed.
        int managersCreated; // in start-up order
    };
    const std::vector<Case> cases{
        {"all start", std::nullopt, 0, 9},
        {"address book not created", Failure{ManagerSlot::AddressBook, true, 0}, 101, 0},
        {"address book database", Failure{ManagerSlot::AddressBook, false, 102}, 102, 1},
        {"tools not created", Failure{ManagerSlot::Tools, true, 0}, 901, 1},
        {"accounts database", Failure{ManagerSlot::Tools, false, 902}, 902, 2},
        {"agents not created", Failure{ManagerSlot::Agents, true, 0}, 501, 2},
        {"agent database", Failure{ManagerSlot::Agents, false, 504}, 504, 3},
        {"transactions not created", Failure{ManagerSlot::Transactions, true, 0}, 503, 3},
        {"transaction database", Failure{ManagerSlot::Transactions, false, 502}, 502, 4},
        {"events not created", Failure{ManagerSlot::Events, true, 0}, 701, 4},
        {"event database", Failure{ManagerSlot::Events, false, 702}, 702, 5},
        {"scheduler not created", Failure{ManagerSlot::Scheduler, true, 0}, 301, 5},
        {"template editor", Failure{ManagerSlot::Scheduler, false, 302}, 302, 6},
        {"auto-response not created", Failure{ManagerSlot::AutoResponse, true, 0}, 401, 6},
        {"auto-response database", Failure{ManagerSlot::AutoResponse, false, 402}, 402, 7},
        {"appointments not created", Failure{ManagerSlot::ApptBk, true, 0}, 801, 7},
        {"appointment database", Failure{ManagerSlot::ApptBk, false, 802}, 802, 8},
        {"EIM not created", Failure{ManagerSlot::EIManager, true, 0}, 201, 8},
        {"serial port", Failure{ManagerSlot::EIManager, false, 204}, 204, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture runs TearDown only after the whole test, so each case resets the singleton
        // itself. The log is deleted too, so Notes() sees only this case's lines.
        TearDown();
        m_events.clear();
        QFile::remove(m_folder.File("VexaDebug20260412.txt"));

        EXPECT_EQ(Start(c.failure), c.expectedCode);
        QStringList created;
        for (int i = 0; i < c.managersCreated; ++i)
            created << Slots[i].second;
        EXPECT_EQ(Alive(), created);
        EXPECT_TRUE(m_splash.shown)
            << "the splash stays up: after a failure, and until the main window shows";

        // Start-up logs one line per manager that started, and nothing for the failing one.
        const int started = c.expectedCode == 0      ? 9
                            : c.failure->createFails ? c.managersCreated
                                                     : c.managersCreated - 1;
        // The started count drops the failing manager when its Init failed. For "accounts
        // database", 2 managers exist but only "Address Book Init Completed" is expected.
        EXPECT_EQ(Notes(),
                  QStringList{"Starting ResourceHandler Init ..."} + InitNotes.mid(0, started));

        // Events and log are cleared again so the checks below see only what CleanUp produced.
        m_events.clear();
        QFile::remove(m_folder.File("VexaDebug20260412.txt"));
        m_sequence->CleanUp(*CResourceHandler::GetInstance());
        EXPECT_TRUE(Alive().isEmpty());
        // Every manager is stopped before any is deleted, both in shutdown order.
        Events expectedStops;
        // There are two passes over StopOrder: every stop comes before any destroy, which is what
        // keeps a thread from running over a deleted manager.
        for (const QString &name : StopOrder)
            if (created.contains(name))
                expectedStops.push_back("stop " + name);
        for (const QString &name : StopOrder)
            if (created.contains(name))
                expectedStops.push_back("destroy " + name);
        Events stops;
        for (const QString &event : m_events)
            if (event.startsWith("stop ") || event.startsWith("destroy "))
                stops.push_back(event);
        EXPECT_EQ(stops, expectedStops);
        // The log lines and the bar's 20 steps appear in full, however few managers existed.
        QStringList notes = CleanUpNotes;
        // Index 9 is the final "Address Book CleanUp Completed" line, so the partial note goes
        // just before it, and only when the address book existed.
        if (created.contains("AddressBook"))
            notes.insert(9, "Address Book Partial CleanUp Completed");
        EXPECT_EQ(Notes(), notes);
        // Twenty steps match the "range 0-20" and "step 1" that CleanUp sets on the bar.
        EXPECT_EQ(Only("+").size(), 20u);
    }
}

TEST_F(StartupSequenceTest, CleanUpProgressStepsInterleaveWithTheManagers)
{
    ASSERT_EQ(Start(std::nullopt), 0);
    m_events.clear();
    m_sequence->CleanUp(*CResourceHandler::GetInstance());
    // The twenty steps fall in groups of 4, 6, 1, 7, 1 and 1. The bar is therefore full before the
    // transaction manager stops, and the later managers get text but no step.
    const Events expected{
        "title Clean-up Progress",
        "range 0-20",
        "step 1",
        "text Cleaning up of EIM components...",
        "+",
        "+",
        "+",
        "+",
        "stop EIManager",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "text Cleaning up of ARS components...",
        "stop AutoResponse",
        "+",
        "text Cleaning up of Appointment Book Manager components...",
        "stop ApptBk",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "+",
        "text Cleaning up of Scheduler components...",
        "stop Scheduler",
        "+",
        "text Cleaning up of Event Manager components...",
        "stop Events",
        "+",
        "text Cleaning up of Transaction Manager components...",
        "stop Transactions",
        "text Cleaning up of Agent Manager components...",
        "stop Agents",
        "text Cleaning up of Tools Manager components...",
        "stop Tools",
        "text Cleaning up of Address Book components...",
        "stop AddressBook",
        "destroy EIManager",
        "destroy AutoResponse",
        "destroy ApptBk",
        "destroy Scheduler",
        "destroy Events",
        "destroy Transactions",
        "destroy Agents",
        "destroy Tools",
        "destroy AddressBook",
        "text Cleaning up completed...",
        "progress closed",
    };
    EXPECT_EQ(m_events, expected);
}

// A host monitor the handler holds goes with the event manager: stopped (its echo closed after
// its worker left), deleted, and no longer held.
TEST_F(StartupSequenceTest, CleanUpStopsAndDeletesAHeldHostMonitorAfterTheEventManager)
{
    class LoggingEcho : public IHostEcho
    {
    public:
        explicit LoggingEcho(Events &events) : m_events(events) {}
        ~LoggingEcho() override { m_events.push_back("monitor deleted"); }
        unsigned Init() override { return 0; }
        void SetDestinationAddr(const QByteArray &) override {}
        int SendEcho() override { return 1; }
        void CleanUp() override { m_events.push_back("monitor echo closed"); }

    private:
        Events &m_events;
    };
    ASSERT_EQ(Start(std::nullopt), 0);
    // The test hands the monitor to the handler and never deletes it, so only CleanUp can produce
    // "monitor deleted".
    auto *monitor = new CICMP(std::make_unique<LoggingEcho>(m_events), {});
    ASSERT_EQ(monitor->Start(), 0u);
    CResourceHandler::GetInstance()->SetHostMonitor(monitor);
    m_events.clear();
    m_sequence->CleanUp(*CResourceHandler::GetInstance());
    // This gives the index of the first matching event, or m_events.size() if there is none, so a
    // missing event compares as if it came last.
    const auto at = [this](const QString &event) {
        return std::find(m_events.begin(), m_events.end(), event) - m_events.begin();
    };
    EXPECT_LT(at("stop Events"), at("monitor echo closed"));
    // The echo is closed immediately before the monitor is deleted, with no other event between
    // them.
    EXPECT_EQ(at("monitor echo closed") + 1, at("monitor deleted"));
    EXPECT_LT(at("monitor deleted"), at("text Cleaning up of Transaction Manager components..."));
    EXPECT_EQ(CResourceHandler::GetInstance()->GetHostMonitor(), nullptr);
}

// The login runs after Tools and before Agents. A false answer returns LoginCancelled with nothing
// after the "login" event, and clean-up destroys only the two managers that exist, in reverse
// order.
TEST_F(StartupSequenceTest, StartupLogin)
{
    // Cancelled: code 1 after the address book and tools manager, before the agent manager.
    EXPECT_EQ(Start(std::nullopt, true), StartupSequence::LoginCancelled);
    EXPECT_EQ(Alive(), QStringList({"AddressBook", "Tools"}));
    EXPECT_EQ(Only("init ").back(), "init Tools");
    EXPECT_EQ(m_events.back(), "login");
    m_sequence->CleanUp(*CResourceHandler::GetInstance());
    EXPECT_EQ(Only("destroy "), Events({"destroy Tools", "destroy AddressBook"}));

    // The right password: start-up goes on.
    TearDown();
    m_events.clear();
    EXPECT_EQ(Start(std::nullopt, true, [] { return true; }), 0);
    EXPECT_EQ(Alive().size(), 9);
    m_sequence->CleanUp(*CResourceHandler::GetInstance());

    // Switched off: nobody is asked.
    TearDown();
    m_events.clear();
    EXPECT_EQ(Start(std::nullopt, false), 0);
    EXPECT_TRUE(Only("login").empty());
    m_sequence->CleanUp(*CResourceHandler::GetInstance());
}

// Even with no steps, Init forces these settings. The mode becomes the one passed in, both server
// flags end up 0 despite SetUseServerAddrBk(1), and set id 129 comes back as 128.
TEST_F(StartupSequenceTest, FixesModeAndBuildSettings)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetUseServerAddrBk(1);
    handler->SetResourceSetId(129);
    // No steps and a default-constructed UI, so Init and CleanUp touch no managers and no windows.
    StartupSequence sequence({}, {});
    EXPECT_EQ(sequence.Init(*handler, CResourceHandler::Server), 0);
    EXPECT_EQ(handler->GetMode(), CResourceHandler::Server);
    EXPECT_EQ(handler->IsServerAddrBk(), 0);
    EXPECT_EQ(handler->IsServerTransDB(), 0);
    EXPECT_EQ(handler->GetResourceSetId(), 128);
    sequence.CleanUp(*handler); // no managers, no windows: nothing to trip over
}

// A server data source given no password connects without one; the start says so once, and
// nothing of SQLite data sources.
TEST_F(StartupSequenceTest, AServerDataSourceWithoutAPasswordIsNotedOnce)
{
    // The file names a server driver and host but no password. The configuration is reloaded after
    // writing so that Init sees this section.
    m_folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n[Database]\nVexaExtDriver=QPSQL\n"
                                      "VexaExtHost=db\n");
    vexa::platform::Database::ReloadConfig();
    StartupSequence sequence({}, {});
    EXPECT_EQ(sequence.Init(*CResourceHandler::GetInstance(), CResourceHandler::Standalone), 0);
    QStringList said;
    for (const QString &note : Notes())
        if (note.startsWith("Database \""))
            said << note;
    // On failure, every matching note is printed, so a duplicate or an extra note is visible.
    ASSERT_EQ(said.size(), 1) << said.join("\n").toStdString();
    EXPECT_TRUE(said[0].startsWith("Database \"VexaExt\": General.ini [Database] sets no "
                                   "VexaExtPassword, so the connection is made without one"));
    sequence.CleanUp(*CResourceHandler::GetInstance());
}

// A SIGTERM while start-up runs (a service manager stopping the program, a user pressing Ctrl+C
// at a slow start) is acted on before the next manager, not after all of them.
TEST_F(StartupSequenceTest, AStopDuringStartUpEndsItBeforeTheNextManager)
{
    // The stop check reports true once AddressBook and Tools exist. Init must return Stopped
    // without creating Agents, which shows the check runs between managers.
    EXPECT_EQ(Start(std::nullopt, false, {}, [this] { return Alive().size() == 2; }),
              StartupSequence::Stopped);
    EXPECT_EQ(Alive(), QStringList({"AddressBook", "Tools"}));
    m_sequence->CleanUp(*CResourceHandler::GetInstance());
    EXPECT_TRUE(Alive().isEmpty());
}

// The handling ends with its guard: a later start-up in the same process is not stopped, and
// SIGTERM acts as it did before.
TEST(QuitOnSignal, ASignalIsSeenBeforeAnyEventLoopRuns)
{
    // A null new action only reads SIGTERM's current disposition, so it can be compared after the
    // guard is gone.
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        const ScopedQuitOnSignals quitOnSignals;
        ASSERT_FALSE(QuitRequested());
        // raise does not return until the handler has run, so the flag is set with no event loop
        // involved.
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(QuitRequested());
    }
    // Leaving the scope must reset the flag and restore the earlier SIGTERM handler.
    EXPECT_FALSE(QuitRequested());
    struct sigaction after = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
