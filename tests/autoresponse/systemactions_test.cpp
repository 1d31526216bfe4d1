// Rules that act on the computer itself: an SMS can open a program, log the user off or shut the
// PC down, and every SMS can land in a daily text file. Whatever a stranger writes must never
// reach a command line or a path, a rule for anyone must never run a program or shut down, a
// flood of SMS must not pile up countdowns, and the daily file must stay one line per message.
#include "arsfixture.h"
#include "autoresponse/actionautoshutdown.h"
#include "autoresponse/actioninvokeextapp.h"
#include "autoresponse/actionsavetotext.h"
#include "autoresponse/skippedactions.h"
#include "platform/launcher.h"
#include "platform/systempower.h"
#include "support/waituntil.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

using namespace vexa::test;
using vexa::platform::PowerAction;

namespace {

// The action type numbers `Entry` builds actions from. The skipped-action log lines name actions
// by these same numbers, so "action 3" is the program start and "action 4" is the shutdown.
constexpr long InvokeID = 3;
constexpr long ShutdownID = 4;
constexpr long ExportID = 5;

// Messages a stranger could send to get a shell or a path to do something else.
const QStringList HostileTexts{"; rm -rf ~", "$(id)", "../x", "`reboot` && echo 1 | sh"};

// Each test gets its own launcher and system power, installed for the fixture's lifetime. The
// tests then read what `Execute` and the manager asked for from `Starts()` and `Requests()`.
class SystemActionsTest : public AutoResponseTest
{
protected:
    SystemActionsTest()
    {
        vexa::platform::Launcher::Install(&launcher);
        vexa::platform::SystemPower::Install(&power);
    }
    // The members `launcher` and `power` are destroyed only after this body runs. So the installed
    // pointers must be reset here, or the next test would reach objects of a fixture that is gone.
    ~SystemActionsTest() override
    {
        if (ars)
            ars->Stop(); // joins any countdown before the recording power goes
        // Uninstalling comes after `Stop`, because a countdown still running could otherwise call
        // into a power that is no longer installed.
        vexa::platform::Launcher::Install(nullptr);
        vexa::platform::SystemPower::Install(nullptr);
    }

    // Matches the UTF-8 bytes of `text` anywhere in the debug log, so a check needs only a phrase
    // of the logged line, not the whole line with its prefix.
    bool LogHas(const QString &text) const { return DebugLog().contains(text.toUtf8()); }

    vexa::platform::RecordingLauncher launcher;
    vexa::platform::RecordingSystemPower power;
};

// With its default flags, the encoder writes no byte order mark. The tests prepend the two mark
// bytes themselves wherever a whole file is compared.
QByteArray Utf16LE(const QString &text)
{
    return QStringEncoder(QStringConverter::Utf16LE).encode(text);
}

// Each of the three first parameters is executed once with each of the four hostile texts, 12
// starts in all. Every start must equal the case's expected program and arguments, so the message
// text never reaches either.
TEST_F(SystemActionsTest, InvokeRunsAnExecutableAloneAndOpensAnythingElseWithXdgOpen)
{
    const QString program = folder.File("tools/report.sh");
    QDir().mkpath(folder.File("tools"));
    folder.WriteFile("tools/report.sh", "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.WriteFile("notes.txt", "notes");

    // `p1` is the action's first parameter as stored in the rule; `expected` is the (program,
    // arguments) pair the launcher must record for it.
    struct Case
    {
        const char *name;
        QString p1;
        vexa::platform::RecordingLauncher::Start expected;
    };
    const std::vector<Case> cases{
        {"an executable runs alone", program, {program, {}}},
        {"a document of the data folder opens there",
         "notes.txt",
         {"xdg-open", {folder.File("notes.txt")}}},
        {"an address opens as it stands",
         "https://example.com/menu",
         {"xdg-open", {"https://example.com/menu"}}},
    };
    // This is where "../x" would land if a message text were joined to the data folder. Recording
    // whether it already existed lets the last check hold on any machine.
    const QString outside = QDir(folder.Path()).filePath("../x");
    const bool outsideExisted = QFile::exists(outside);
    CActionInvokeExtApp invoke;
    size_t count = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &text : HostileTexts) {
            SMS_RCV_ITEM item = Sms("+6591234567", text);
            invoke.Execute(Entry(InvokeID, {c.p1}), item, "+6591234567");
            ++count;
            // Exactly one start per `Execute` keeps `back()` the start of this very call. After
            // the third text of the second case, for example, `count` is 7.
            ASSERT_EQ(launcher.Starts().size(), count);
            EXPECT_EQ(launcher.Starts().back(), c.expected) << text.toStdString();
        }
    }
    // Nothing the messages named was made.
    EXPECT_FALSE(QFile::exists(folder.File("x")));
    EXPECT_EQ(QFile::exists(outside), outsideExisted);
}

// `Refuse` makes the launcher fail with the given reason. The log line must carry both the path
// from the rule and that reason.
TEST_F(SystemActionsTest, InvokeLogsAProgramThatCannotStart)
{
    launcher.Refuse("No such file or directory");
    CActionInvokeExtApp invoke;
    SMS_RCV_ITEM item = Sms("+6591234567", "open");
    invoke.Execute(Entry(InvokeID, {"/opt/missing/app"}), item, "+6591234567");
    EXPECT_TRUE(LogHas("ATTENTION: Invoke External Application: /opt/missing/app could not be "
                       "opened: No such file or directory"));
}

// All three rules match "open". The last argument of `PostAndWait` grows 1, 3, 6: one match for
// the stranger, two more for Bob (Anyone, Book), three more for Alice (all three). Only the rule
// naming Alice may start the program, so exactly one start is expected in the end.
TEST_F(SystemActionsTest, ProgramsAndShutdownsRunOnlyForARuleOfNamedSenders)
{
    StartInterfaces();
    StartManager();
    const long alice = AddContact("Alice", "+6591234567");
    AddContact("Bob", "+6592222222");
    Add(MakeRule(
        "Anyone", {Pattern(1, "open")},
        {Entry(InvokeID, {"/usr/bin/app"}), Entry(ShutdownID, {"2", "0"}), Reply("done anyone")}));
    Add(MakeRule("Known", {Pattern(1, "open")},
                 {Entry(InvokeID, {"/usr/bin/app"}), Reply("done known")}, CRule::ListedSender,
                 {CRecipient(CRecipient::Contact, alice)}));
    // Stored as it stands, past the editor: anyone can get into the address book.
    Add(MakeRule(
        "Book", {Pattern(1, "open")},
        {Entry(InvokeID, {"/usr/bin/app"}), Entry(ShutdownID, {"2", "0"}), Reply("done book")},
        CRule::AddressBookSender));

    // A stranger matches only the rule for anyone: its reply goes, the program does not start.
    PostAndWait("+6599990000", "open", 1);
    // The stranger's message still produced its reply, yet neither the program nor the shutdown
    // was asked for. Each skipped action leaves its own log line.
    EXPECT_TRUE(launcher.Starts().empty());
    EXPECT_TRUE(power.Requests().empty());
    EXPECT_TRUE(LogHas("Rule Anyone is not for named senders: its action 3 is not run"));
    EXPECT_TRUE(LogHas("Rule Anyone is not for named senders: its action 4 is not run"));

    // A contact not named matches the rules for anyone and for the address book: replies only.
    PostAndWait("+6592222222", "open", 3);
    // Being in the address book is not enough. The Book rule drops both its program and its
    // shutdown, just as Anyone does.
    EXPECT_TRUE(launcher.Starts().empty());
    EXPECT_TRUE(power.Requests().empty());
    EXPECT_TRUE(LogHas("Rule Book is not for named senders: its action 3 is not run"));
    EXPECT_TRUE(LogHas("Rule Book is not for named senders: its action 4 is not run"));

    // A listed sender's rule runs it.
    PostAndWait("+6591234567", "open", 6);
    // Alice matched Anyone and Book as well, and their program starts were skipped again, leaving
    // only the Known rule's start.
    ASSERT_EQ(launcher.Starts().size(), 1u);
    EXPECT_EQ(launcher.Starts()[0].first, "xdg-open");
}

// The rules the loop leaves without their program or shutdown are told where the user looks:
// one start-up notice names every active one with its sender condition and those actions; rules
// for named senders, rules without such actions and suspended rules are not named.
TEST_F(SystemActionsTest, StoredRulesThatWillNotRunAProgramOrShutDownAreNamedInOneNotice)
{
    // The notice is built from the stored rules each time it is asked for, so it can be checked
    // empty before any rule exists and again after the rules are added.
    StartManager();
    EXPECT_EQ(ars->SkippedActionsNotice(), "") << "no rules, no notice";
    const long alice = AddContact("Alice", "+6591234567");
    Add(MakeRule("Anyone", {}, {Entry(InvokeID, {"/usr/bin/app"}), Reply("done"),
                                Entry(ShutdownID, {"2", "0"})}));
    Add(MakeRule("Known", {}, {Entry(InvokeID, {"/usr/bin/app"})}, CRule::ListedSender,
                 {CRecipient(CRecipient::Contact, alice)}));
    Add(MakeRule("Book", {}, {Entry(ShutdownID, {"2", "0"})}, CRule::AddressBookSender));
    Add(MakeRule("Hours", {}, {Reply("9 to 5")}));
    CRule suspended = MakeRule("Resting", {}, {Entry(InvokeID, {"/usr/bin/app"})});
    suspended.Status = CRule::Suspend;
    Add(suspended);

    // Only Anyone and Book are named. Known is for named senders, Hours has no program or
    // shutdown, and Resting is suspended. Anyone's Reply is left out of its list, and its two
    // actions appear in the rule's order.
    EXPECT_EQ(ars->SkippedActionsNotice(),
              "These auto-response rules will not run a program or shut the PC down: they are not "
              "for named senders, and a rule for ##ALL## answers anyone's SMS, while any phone can "
              "join ##Everyone in Address Book## by SMS (\"Register Contact\").\n\n"
              "\"Anyone\" (##ALL##): Invoke External Application, Automatic Shutdown\n"
              "\"Book\" (##Everyone in Address Book##): Automatic Shutdown\n\n"
              "Choose named senders for them in the rule editor (Auto Response System) to run "
              "those actions.");
}

// The rule editor's words for the rule selected.
TEST(SkippedActions, TheEditorNoteNamesTheActionsAndWhy)
{
    // A `RuleActions` holds the rule's name, its sender kind and the names of its skipped actions.
    // The note switches between "its action … run it" and "its actions … and … run them" by count,
    // and an empty list gives an empty note.
    const struct
    {
        const char *name;
        skippedactions::RuleActions rule;
        const char *note;
    } cases[] = {
        {"any sender, one action",
         {"Door", CRule::AnySender, {"Invoke External Application"}},
         "This rule is for ##ALL##, which answers anyone's SMS: its action \"Invoke External "
         "Application\" will not run. Choose named senders with \"Sender ...\" to run it."},
        {"the address book, two actions",
         {"Night", CRule::AddressBookSender, {"Invoke External Application", "Automatic Shutdown"}},
         "This rule is for ##Everyone in Address Book##, which any phone can join by SMS "
         "(\"Register Contact\"): its actions \"Invoke External Application\" and \"Automatic "
         "Shutdown\" will not run. Choose named senders with \"Sender ...\" to run them."},
        {"nothing skipped", {"Hours", CRule::AnySender, {}}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(skippedactions::EditorNote(c.rule), QString::fromUtf8(c.note)) << c.name;
}

// Mode "1" with "0" minutes asks for a restart at once. Because the fixture clock is not advanced,
// `when` must equal `clock.Now()`, and nothing is left pending afterwards.
TEST_F(SystemActionsTest, ShutdownRecordsItsModeAndRestartsAtOnceWithoutDelay)
{
    CActionAutoShutdown shutdown(std::chrono::milliseconds(5));
    SMS_RCV_ITEM item = Sms("+6591234567", "reboot");
    shutdown.Execute(Entry(ShutdownID, {"1", "0"}), item, "+6591234567");
    ASSERT_TRUE(WaitUntil([&] { return power.Requests().size() == 1; }));
    EXPECT_EQ(power.Requests()[0].action, PowerAction::Restart);
    EXPECT_EQ(power.Requests()[0].when, clock.Now());
    EXPECT_TRUE(WaitUntil([&] { return LogHas("Automatic Shutdown: restart asked: recorded"); }));
    EXPECT_FALSE(shutdown.IsPending());

    // Another mode value keeps the last one; each value of 0 to 2 selects its own.
    const std::vector<std::pair<QString, PowerAction>> modes{{"7", PowerAction::Restart},
                                                             {"0", PowerAction::LogOff},
                                                             {"2", PowerAction::PowerOff},
                                                             {"-1", PowerAction::PowerOff}};
    // A value outside 0 to 2 reuses the mode set last on this object. After the restart, "7" gives
    // Restart again, "0" gives LogOff, "2" gives PowerOff, and then "-1" stays PowerOff. Each
    // request must finish before the next, so the count rises by one per value.
    for (const auto &[p1, mode] : modes) {
        SCOPED_TRACE(p1.toStdString());
        const size_t before = power.Requests().size();
        shutdown.Execute(Entry(ShutdownID, {p1, "0"}), item, "+6591234567");
        ASSERT_TRUE(WaitUntil([&] { return power.Requests().size() == before + 1; }));
        EXPECT_EQ(power.Requests().back().action, mode);
        ASSERT_TRUE(WaitUntil([&] { return !shutdown.IsPending(); }));
    }
}

// This object has never had a valid mode, so an out-of-range value has nothing to fall back on. It
// only logs, and even `CleanUp` afterwards produces no request.
TEST_F(SystemActionsTest, ShutdownWithoutAnyModeSetDoesNothing)
{
    CActionAutoShutdown shutdown(std::chrono::milliseconds(5));
    SMS_RCV_ITEM item = Sms("+6591234567", "off");
    shutdown.Execute(Entry(ShutdownID, {"5", "0"}), item, "+6591234567");
    EXPECT_FALSE(shutdown.IsPending());
    EXPECT_TRUE(LogHas("Automatic Shutdown: mode 5 is none of 0, 1 and 2"));
    shutdown.CleanUp();
    EXPECT_TRUE(power.Requests().empty());
}

// Trace of the four requests. Power off at 10 minutes sets the deadline to start+600 s. Restart at
// 5 minutes is 300 s, which is sooner, so it replaces both deadline and mode. Log off at 20
// minutes (1200 s) is later and is only logged. The final request at 300 s ties the deadline and
// is ignored, so a tie keeps the countdown already running.
TEST_F(SystemActionsTest, TwoRequestsLeaveOneCountdownAndTheEarlierWins)
{
    CActionAutoShutdown shutdown(std::chrono::milliseconds(5));
    SMS_RCV_ITEM item = Sms("+6591234567", "off");
    const QDateTime start = clock.Now();
    shutdown.Execute(Entry(ShutdownID, {"2", "10"}), item, "+6591234567");
    shutdown.Execute(Entry(ShutdownID, {"1", "5"}), item, "+6591234567");  // sooner: wins
    shutdown.Execute(Entry(ShutdownID, {"0", "20"}), item, "+6591234567"); // later: nothing
    shutdown.Execute(Entry(ShutdownID, {"0", "5"}), item, "+6591234567");  // as soon: nothing
    QDateTime deadline;
    ASSERT_TRUE(shutdown.IsPending(&deadline));
    EXPECT_EQ(deadline, start.addSecs(5 * 60));
    EXPECT_TRUE(LogHas("Automatic Shutdown: brought forward: restart in 5 minutes"));
    EXPECT_TRUE(LogHas("Automatic Shutdown: log off in 20 minutes asked; the restart due at"));

    // 299 seconds is one short of the 300-second deadline; the next second reaches it exactly.
    clock.AdvanceSecs(4 * 60 + 59);
    EXPECT_TRUE(shutdown.IsPending());
    clock.AdvanceSecs(1);
    ASSERT_TRUE(WaitUntil([&] { return power.Requests().size() == 1; }));
    EXPECT_EQ(power.Requests()[0].action, PowerAction::Restart);
    // The request carries the deadline, not the time of the message that set it.
    EXPECT_EQ(power.Requests()[0].when, start.addSecs(5 * 60));
    ASSERT_TRUE(WaitUntil([&] { return !shutdown.IsPending(); }));

    // Nothing else was waiting.
    clock.AdvanceSecs(60 * 60);
    // An hour past the deadline and after `CleanUp`, the count is still one. The replaced and
    // ignored requests left no second countdown behind.
    shutdown.CleanUp();
    EXPECT_EQ(power.Requests().size(), 1u);
}

// The countdown is 30 minutes, and the clock is later moved a full hour past it. A request would
// therefore have fired had `Stop` not cancelled it.
TEST_F(SystemActionsTest, TheManagersStopCancelsAPendingCountdown)
{
    StartInterfaces();
    StartManager();
    const long alice = AddContact("Alice", "+6591234567");
    Add(MakeRule("Power", {Pattern(1, "off")}, {Entry(ShutdownID, {"2", "30"}), Reply("going")},
                 CRule::ListedSender, {CRecipient(CRecipient::Contact, alice)}));
    PostAndWait("+6591234567", "off", 1);
    EXPECT_TRUE(LogHas("Automatic Shutdown: power off in 30 minutes"));

    ars->Stop();
    EXPECT_TRUE(LogHas("Automatic Shutdown: countdown cancelled"));
    clock.AdvanceSecs(60 * 60);
    EXPECT_TRUE(power.Requests().empty());
}

TEST(LogindSystemPower, AsksLogindByArgumentVectorsAndReportsTheResult)
{
    struct Run
    {
        QString program;
        QStringList arguments;
    };
    std::vector<Run> runs;
    int exitCode = 0;
    // Each call is recorded; the runner returns `exitCode`, and when that is nonzero it fills the
    // output with "Access denied" so the failure text can be checked.
    const auto runner = [&](const QString &program, const QStringList &arguments, QString &output) {
        runs.push_back({program, arguments});
        output = exitCode ? QStringLiteral("Access denied") : QString();
        return exitCode;
    };
    // "c7" is the session name passed to `loginctl terminate-session` for a log off.
    vexa::platform::LogindSystemPower power(runner, "c7");
    QString detail;
    EXPECT_TRUE(power.Apply(PowerAction::PowerOff, detail));
    EXPECT_TRUE(power.Apply(PowerAction::Restart, detail));
    EXPECT_TRUE(power.Apply(PowerAction::LogOff, detail));
    // `detail` holds only the last call's outcome, as "program arguments gave code". The failing
    // call below adds ": " and the program's output.
    EXPECT_EQ(detail, "loginctl terminate-session c7 gave 0");
    exitCode = 1;
    EXPECT_FALSE(power.Apply(PowerAction::Restart, detail));
    EXPECT_EQ(detail, "systemctl reboot gave 1: Access denied");

    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].program, "systemctl");
    EXPECT_EQ(runs[0].arguments, QStringList{"poweroff"});
    EXPECT_EQ(runs[1].program, "systemctl");
    EXPECT_EQ(runs[1].arguments, QStringList{"reboot"});
    EXPECT_EQ(runs[2].program, "loginctl");
    EXPECT_EQ(runs[2].arguments, QStringList({"terminate-session", "c7"}));

    // Without a session of its own there is nothing to log off: nothing runs.
    vexa::platform::LogindSystemPower sessionless(runner, QString());
    // With an empty session there is nothing to terminate. `Apply` fails before calling the
    // runner, so `runs` stays at 4.
    EXPECT_FALSE(sessionless.Apply(PowerAction::LogOff, detail));
    EXPECT_EQ(runs.size(), 4u);
}

// Each line holds date, time, contact name (or "Unknown" for a number not in the book), number and
// text, separated by tabs and ended by CRLF. In the text, every CR, LF and tab becomes one space.
// So "line1\r\nline2" becomes "line1  line2" with two spaces, and the final "\n" leaves a trailing
// space. The three-level folder is created on the way.
TEST_F(SystemActionsTest, ExportWritesOneUtf16LineAMessageWithTheByteOrderMarkFirst)
{
    AddContact("Alice", "+6591234567");
    CActionSaveToText save;
    const QString nested = folder.File("logs/2026/sms");
    const CAction entry = Entry(ExportID, {nested});

    SMS_RCV_ITEM first = Sms("+6591234567", "Hello there");
    save.Execute(entry, first, "+6591234567");
    clock.AdvanceSecs(5);
    SMS_RCV_ITEM second = Sms("555", "line1\r\nline2\tcol\rend\n");
    save.Execute(entry, second, "555");

    // The day's file name is "VexaLog" followed by the day, month and year digits of the fixture
    // clock.
    QFile file(nested + "/VexaLog12122026.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray golden
        = QByteArray("\xFF\xFE", 2)
          + Utf16LE("12/12/2026\t09:30:00\tAlice\t+6591234567\tHello there\r\n"
                    "12/12/2026\t09:30:05\tUnknown\t555\tline1  line2 col end \r\n");
    EXPECT_EQ(file.readAll(), golden);
    EXPECT_TRUE(LogHas("NOTE: Triggering Auto Save to Text action!"));
}

// A relative folder is taken inside the data folder. Advancing a full day moves the next line into
// a second file, and the first file keeps its own lines.
TEST_F(SystemActionsTest, ExportStartsANewFileEachDayAndKeepsMessagesOutOfThePath)
{
    CActionSaveToText save;
    const CAction entry = Entry(ExportID, {"exports"}); // inside the data folder
    for (const QString &text : HostileTexts) {
        SMS_RCV_ITEM item = Sms("+6590000000", text);
        save.Execute(entry, item, "+6590000000");
    }
    clock.AdvanceSecs(24 * 60 * 60);
    SMS_RCV_ITEM next = Sms("+6590000000", "next day");
    save.Execute(entry, next, "+6590000000");

    EXPECT_EQ(QDir(folder.File("exports")).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({"VexaLog12122026.txt", "VexaLog13122026.txt"}));
    EXPECT_EQ(folder.ReadFile("exports/VexaLog13122026.txt"),
              QByteArray("\xFF\xFE", 2)
                  + Utf16LE("13/12/2026\t09:30:00\tUnknown\t+6590000000\tnext day\r\n"));
    const QByteArray first = folder.ReadFile("exports/VexaLog12122026.txt");
    // None of the hostile texts holds a line break, so one CRLF per text shows that each message
    // stayed a single line.
    EXPECT_EQ(first.count(Utf16LE("\r\n")), HostileTexts.size());
    EXPECT_FALSE(QFile::exists(folder.File("x")));
}

// "taken" is a file, so no folder can be made under it. The failure must be logged and must leave
// that file's contents untouched.
TEST_F(SystemActionsTest, ExportLogsAFolderThatCannotBeMade)
{
    folder.WriteFile("taken", "a file where the folder should be");
    CActionSaveToText save;
    SMS_RCV_ITEM item = Sms("+6590000000", "hi");
    save.Execute(Entry(ExportID, {folder.File("taken/sub")}), item, "+6590000000");
    save.Execute(Entry(ExportID, {QString()}), item, "+6590000000");
    EXPECT_TRUE(LogHas("ATTENTION: Export to Text Document: the folder \""
                       + folder.File("taken/sub") + "\" cannot be made"));
    EXPECT_EQ(folder.ReadFile("taken"), "a file where the folder should be");

    // A folder where the day's file should be: the line cannot be written, and says so.
    QDir().mkpath(folder.File("logs/VexaLog12122026.txt"));
    // A folder bearing the day's file name blocks opening the file. The log gives the full path
    // that could not be opened.
    save.Execute(Entry(ExportID, {folder.File("logs")}), item, "+6590000000");
    EXPECT_TRUE(LogHas("ATTENTION: Export to Text Document: "
                       + folder.File("logs/VexaLog12122026.txt") + " cannot be opened"));
}

} // namespace
