#include "programlocks.h"

#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/datasourcelockkeeper.h"
#include "platform/deadnetworklimits.h"
#include "platform/filereplace.h"
#include "platform/lockfile.h"
#include "platform/notifier.h"
#include "platform/pcidentity.h"
#include "platform/sendpermit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSysInfo>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <list>

using vexa::platform::Database;
using vexa::platform::DataFolder;
using vexa::platform::DataSourceLock;
using vexa::platform::LockFile;
using vexa::platform::Notice;
using vexa::platform::NoticeKind;
using vexa::platform::Notifier;
using vexa::platform::SendPermit;

namespace {

const QString kCaption = QStringLiteral("Vexa");

QString FolderLockPath()
{
    return DataFolder::FilePath(QStringLiteral("Vexa.lock"));
}

// A lock file on a shared file system names another PC: the start cannot see that PC's lock.
QString NamedElsewhere(const QString &path, const QString &pc)
{
    // PCs cloned from one image, or left on a maker's default name, share their name.
    const QString sameName
        = pc.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0
              ? QStringLiteral(" That is another PC of this PC's name (their machine IDs "
                               "differ, or one of them has none).")
              : QString();
    return QStringLiteral("Vexa may be running on the PC \"%2\": the lock file %1 names it.%3 That "
                          "file lies on a network or FUSE file system, where this PC cannot see "
                          "whether Vexa still runs there, and two programs on one data folder or "
                          "main database send each message twice.")
        .arg(path, pc, sameName);
}

QString TakeOverQuestion(const QString &path, const QString &pc)
{
    return NamedElsewhere(path, pc)
           + QStringLiteral("\n\nTake over only if %1 is switched off or Vexa has ended on it (a "
                            "power cut or a crash leaves the file behind).")
                 .arg(pc);
}

Notice NamedElsewhereNotice(const QString &path, const QString &pc)
{
    return {NamedElsewhere(path, pc)
                + QStringLiteral("\n\nIf %1 is switched off or Vexa has ended on it (a power cut "
                                 "or a crash leaves the file behind), start Vexa with the option "
                                 "--take-over %1.")
                      .arg(pc),
            kCaption, NoticeKind::Warning};
}

void TellNamedElsewhere(const QString &path, const QString &pc)
{
    Notifier::Post(NamedElsewhereNotice(path, pc));
}

// Why the start ends: the database's lock could not be had.
Notice NotTaken(const DataSourceLock::Report &report)
{
    if (!report.otherPc.isEmpty())
        return NamedElsewhereNotice(DataSourceLock::LockFilePath(Database::MainSource),
                                    report.otherPc);
    const QString where = DataSourceLock::Where(Database::MainSource);
    switch (report.state) {
    case DataSourceLock::State::Unreachable:
        return {QStringLiteral("The main database (%1) cannot be reached:\n%2\n\nVexa sends "
                               "nothing until it can make sure that no other Vexa program runs on "
                               "that database: start it again once the database answers.")
                    .arg(where, report.error),
                kCaption, NoticeKind::Error};
    case DataSourceLock::State::Refused:
        return {QStringLiteral("The main database (%1) refused Vexa's login:\n%2\n\nCorrect the "
                               "database's settings (General.ini [Database]) or the database "
                               "server's, then start Vexa again.")
                    .arg(where, report.error),
                kCaption, NoticeKind::Error};
    case DataSourceLock::State::Held:
    case DataSourceLock::State::HeldElsewhere:
    case DataSourceLock::State::Replacing: // only ended by the user, as that says
        break;
    }
    const QString from = report.holder.isEmpty()
                             ? QString()
                             : QStringLiteral(", connected from %1").arg(report.holder);
    if (!report.error.isEmpty()) {
        return {QStringLiteral("Vexa is already running on the main database (%1)%2, or that "
                               "program's PC lost its power and left its database session "
                               "behind, which this program cannot end (%3). The database's "
                               "administrator can end it; the server ends it by itself once it "
                               "notices the lost connection.")
                    .arg(where, from, report.error),
                kCaption, NoticeKind::Warning};
    }
    return {QStringLiteral("Vexa is already running on the main database (%1)%2! Several PCs "
                           "work together through a Vexa server and its agents.")
                .arg(where, from),
            kCaption, NoticeKind::Warning};
}

// The data folder keeps the session mark (Database::SessionMark) of the run that last held the
// main database on a server, in a file of its own, with the PC, boot and process of that run. A
// start holds the folder's lock before it reads the mark. A power cut leaves that run's sessions on
// the server, silent for less than a live holder's ever is at first: where the mark names this PC
// in this boot and its process is gone, the run has ended and the start ends them at once. The
// folder may also have been copied from a PC whose program still runs (a second PC set up from the
// first's folder, a backup restored, a clone of a running image), or the run may be of an earlier
// boot: such a run's sessions are ended only once they have missed checks.
QString RunMarkPath()
{
    return DataFolder::FilePath(QStringLiteral("Vexa.session"));
}

struct EarlierRun
{
    QString mark; // empty: none known
    DataSourceLock::EarlierRun kind = DataSourceLock::EarlierRun::MayRun;
};

EarlierRun EarlierRunOfFolder()
{
    QFile file(RunMarkPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString mark = QString::fromLatin1(file.readLine(64)).trimmed();
    // This very run's mark is no earlier run's (a test starts the program twice in one process).
    if (!mark.startsWith(QLatin1String(Database::SessionMarkPrefix))
        || mark == Database::SessionMark())
        return {};
    // A mark of an older version names no PC: a run that may still run.
    const bool ended = vexa::platform::PcIdentity::FromNote(file.read(4096)).IsEndedRunHere();
    return {mark, ended ? DataSourceLock::EarlierRun::Ended : DataSourceLock::EarlierRun::MayRun};
}

void RecordRun()
{
    QString error;
    if (!vexa::platform::ReplaceFileContents(RunMarkPath(),
                                             Database::SessionMark().toLatin1() + '\n'
                                                 + vexa::platform::PcIdentity::ThisRun().Note(),
                                             {}, &error, true)) {
        CResourceHandler *handler = CResourceHandler::GetInstance();
        handler->GetDebugTool().LoadSettings(); // the start-up reads it later
        handler->Log(CDebugTool::Attention,
                     QStringLiteral("The mark of this run's database sessions could not be "
                                    "written to %1 (%2): a start after a power cut waits for them "
                                    "as for another PC's.")
                         .arg(RunMarkPath(), error));
    }
}

// How long a check that found the server's lock held lets this program send: less than the
// soonest another program can have the lock after this one fell silent, which is when the
// server's keep-alive drops the silent session, or when a start finds it silent past the limit
// and ends it. That start may run on another PC with a shorter limit than this one's, so the
// least limit any PC can have counts. One check's period less, for the time between the permit
// and the modem.
std::chrono::milliseconds SendingTerm()
{
    using Limits = vexa::platform::DeadNetworkLimits;
    const std::chrono::seconds dropped{std::min(
        Limits::KeepAliveIdleSeconds + Limits::KeepAliveIntervalSeconds * Limits::KeepAliveCount,
        Limits::UnacknowledgedSeconds)};
    return std::min(DataSourceLock::LeastSilenceLimit, dropped) - DataSourceLock::KeepPeriod;
}

// The sending permit follows the database lock's checks on the lock's own thread, so neither a
// busy window nor a thread waiting on the database holds up a stop.
vexa::platform::DataSourceLockKeeper::Watcher SendingFollowsTheLock()
{
    return [term = SendingTerm(),
            held = false](const vexa::platform::DataSourceLockKeeper::Check &check) mutable {
        switch (check.report.state) {
        case DataSourceLock::State::Held:
            held = true;
            SendPermit::Renew(check.asked, check.losable ? term : std::chrono::milliseconds(0));
            break;
        case DataSourceLock::State::HeldElsewhere:
            if (held)
                SendPermit::End(); // lost to another program
            break;
        case DataSourceLock::State::Unreachable:
        case DataSourceLock::State::Refused:
        case DataSourceLock::State::Replacing:
            break; // the permit lapses by itself, or is not yet given
        }
    };
}

// A start waits for a server that cannot be reached yet or is starting (a PC that boots before
// its database server), and for a holder whose session is silent longer than a live program's
// ever is (a PC that lost its power): it runs once the server answers, or once that session
// counts as a leftover, which the take then ends. A holder silent for a shorter while is looked
// at again until it answers a check or is silent for longer. A live holder, a server that
// refuses the login, or a lock file ends the start at once.
bool Waits(const DataSourceLock::Report &report)
{
    if (report.state == DataSourceLock::State::Unreachable)
        return !Database::IsSqlite(Database::MainSource);
    if (report.state == DataSourceLock::State::Replacing)
        return true;
    return report.state == DataSourceLock::State::HeldElsewhere
           && (report.leftoverAt.isValid() || report.lookAgain);
}

QString Time(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString WaitText(const DataSourceLock::Report &report)
{
    const QString where = DataSourceLock::Where(Database::MainSource);
    if (report.state == DataSourceLock::State::Unreachable)
        return QStringLiteral("The main database (%1) cannot be reached:\n%2\n\nVexa waits for it "
                              "and tries again every %3 seconds: it starts as soon as the "
                              "database answers. Quit ends the start.")
            .arg(where, report.error)
            .arg(DataSourceLock::KeepPeriod.count());
    if (report.state == DataSourceLock::State::Replacing)
        return QStringLiteral("Vexa has taken over the main database (%1) from the PC \"%2\": "
                              "its note stands in the lock file %3 now. Before Vexa uses the "
                              "database it waits until Vexa on %2, if it still runs there, has "
                              "found that and stopped, as two programs on one database file "
                              "damage it. A PC that is switched off never answers: the wait ends "
                              "at %4 at the latest. Quit ends the start.")
            .arg(where, report.otherPc, DataSourceLock::LockFilePath(Database::MainSource),
                 Time(report.usableAt));
    // Not yet known to be silent: a live holder answers its next check.
    if (report.lookAgain)
        return QStringLiteral("The main database (%1) is held by a Vexa program connected from "
                              "%2. Vexa looks again whether that program still checks its lock: "
                              "if it does, this start ends; if its PC has lost its power or its "
                              "network, Vexa waits for it. Quit ends the start.")
            .arg(where, report.holder);
    return QStringLiteral("The main database (%1) is held by a Vexa program connected from %2, "
                          "silent since %3: its PC may have lost its power or its network. Vexa "
                          "waits until %4, when that program's session counts as left behind "
                          "(General.ini [Database] StaleLockSeconds), then ends it and starts. "
                          "Quit ends the start.")
        .arg(where, report.holder, Time(report.silentSince), Time(report.leftoverAt));
}

// Why a running program stops: another program has the main database now.
QString LostText(const DataSourceLock::Report &report)
{
    const QString where = DataSourceLock::Where(Database::MainSource);
    if (Database::IsSqlite(Database::MainSource)) {
        // A PC that took the lock file over on a share, where neither sees the other's lock.
        const QString pc = report.otherPc.isEmpty()
                               ? QStringLiteral("another PC")
                               : QStringLiteral("the PC \"%1\"").arg(report.otherPc);
        return QStringLiteral("Vexa on %2 took over the main database (%1): its note replaced "
                              "this program's in the lock file %3. This copy stops.")
            .arg(where, pc, DataSourceLock::LockFilePath(Database::MainSource));
    }
    const QString from = report.holder.isEmpty()
                             ? QString()
                             : QStringLiteral(", connected from %1").arg(report.holder);
    return QStringLiteral("The connection to the main database (%1) was lost and another Vexa "
                          "program now runs on it%2: this copy stops.")
        .arg(where, from);
}

// Why a waiting start ends: the user chose Quit, or the program was asked to stop (SIGTERM).
Notice EndedWhileWaiting(bool quitChosen)
{
    return {QStringLiteral("Vexa's start was ended %1 while it waited for the main database (%2): "
                           "Vexa did not run.")
                .arg(quitChosen ? QStringLiteral("by the user")
                                : QStringLiteral("by a request to stop"),
                     DataSourceLock::Where(Database::MainSource)),
            kCaption, NoticeKind::Information};
}

// How often a waiting start looks whether it was asked to stop.
constexpr std::chrono::milliseconds kLookForStop{100};

} // namespace

ProgramLocks::ProgramLocks()
{
    SendPermit::Reset();
}

ProgramLocks::~ProgramLocks()
{
    Release();
}

bool ProgramLocks::Take(StartWait &wait, const TakeOver &takeOver)
{
    // Until both are held, the lock files naming these PCs are taken over.
    std::list<LockFile::TakingOver> takingOver;
    QStringList named;
    if (!takeOver.pc.isEmpty()) {
        takingOver.emplace_back(takeOver.pc);
        named << takeOver.pc;
    }
    // Asked before either is taken: one question for both files where they name one PC.
    if (takeOver.ask) {
        for (const QString &path :
             {FolderLockPath(), DataSourceLock::LockFilePath(Database::MainSource)}) {
            const QString pc = path.isEmpty() ? QString() : LockFile::OtherPcNamedIn(path);
            if (pc.isEmpty() || named.contains(pc, Qt::CaseInsensitive))
                continue;
            if (!takeOver.ask(TakeOverQuestion(path, pc)))
                return false;
            takingOver.emplace_back(pc);
            named << pc;
        }
    }
    return TakeFolder() && TakeDatabase(wait);
}

bool ProgramLocks::TakeFolder()
{
    m_folder = std::make_unique<LockFile>(FolderLockPath());
    const LockFile::Result result = m_folder->TryLock();
    if (result == LockFile::Result::Held)
        return true;
    const std::unique_ptr<LockFile> file = std::move(m_folder);
    switch (result) {
    case LockFile::Result::HeldElsewhere:
        Notifier::Post(QStringLiteral("Vexa is already running!"), kCaption, NoticeKind::Warning);
        break;
    case LockFile::Result::NamedElsewhere:
        TellNamedElsewhere(file->Path(), file->OtherPc());
        break;
    default: // the folder is writable (DataFolder::Ensure): the file itself is at fault
        Notifier::Post(QStringLiteral("Vexa cannot use the data folder's lock file %1: %2")
                           .arg(QDir::toNativeSeparators(file->Path()), file->ErrorText()),
                       kCaption, NoticeKind::Error);
        break;
    }
    return false;
}

bool ProgramLocks::TakeDatabase(StartWait &wait)
{
    m_database = std::make_unique<vexa::platform::DataSourceLockKeeper>(
        Database::MainSource, &m_reports,
        [this](const DataSourceLock::Report &report) { OnDatabaseLock(report); });
    m_database->WatchChecks(SendingFollowsTheLock());
    const EarlierRun earlier = EarlierRunOfFolder();
    m_database->SetEarlierRun(earlier.mark, earlier.kind);
    // Until the take's report, which the connect time-out bounds, and for as long as the start
    // waits: the keeper tries again on its thread while this one handles events. Socket
    // notifiers wait, the termination signal's among them: the signal itself is noted at once
    // and the timer wakes this loop to look for it.
    std::optional<DataSourceLock::Report> last;
    const auto began = std::chrono::steady_clock::now();
    bool waited = false;
    m_waiting = true;
    if (m_database->Start()) {
        QTimer look;
        look.start(kLookForStop);
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents
                                            | QEventLoop::ExcludeSocketNotifiers);
            if (m_taken) {
                last = std::exchange(m_taken, std::nullopt);
                if (last->state == DataSourceLock::State::Held || !Waits(*last))
                    break;
                waited = true;
                if (!wait.Tell(WaitText(*last)))
                    break;
            } else if (wait.EndAsked()) {
                break;
            }
        }
    }
    m_waiting = false;
    if (last && last->state == DataSourceLock::State::Held) {
        if (!Database::IsSqlite(Database::MainSource))
            RecordRun();
        if (waited) {
            wait.Over(QStringLiteral("The main database (%1) is this program's after a wait of "
                                     "%2 s")
                          .arg(DataSourceLock::Where(Database::MainSource))
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::steady_clock::now() - began)
                                   .count()));
        }
        return true;
    }
    // Let go first: no report of the lock reaches this program while it says why it ends.
    const bool endAsked = wait.EndAsked();
    const bool quitChosen = wait.QuitChosen();
    Release();
    if (!last)
        return false;
    // Ended as asked while it waited: that is why, whatever the wait was for.
    const Notice notice
        = endAsked && Waits(*last) ? EndedWhileWaiting(quitChosen) : NotTaken(*last);
    if (waited) // the wait's notice goes
        wait.Over(QStringLiteral("The start ends: %1").arg(notice.text));
    // Ended as asked (Quit, a stop): no box keeps the process waiting for a click.
    if (endAsked)
        vexa::platform::StderrNotifier().Notify(notice);
    else
        Notifier::Post(notice);
    return false;
}

void ProgramLocks::OnDatabaseLock(const DataSourceLock::Report &report)
{
    if (m_released)
        return;
    CResourceHandler *handler = CResourceHandler::GetInstance();
    if (!report.endedSession.isEmpty()) {
        if (m_waiting)
            handler->GetDebugTool().LoadSettings(); // the start-up reads it later
        handler->Log(CDebugTool::Attention, report.endedSession);
    }
    if (m_waiting) {
        m_taken = report;
        return;
    }
    if (report.state != DataSourceLock::State::HeldElsewhere)
        return;
    // The server dropped this program's hold and another program took the database, or another
    // PC took the lock file over on a share: two on one database would send each other's
    // messages again. Sending has stopped already (on the
    // lock's thread, as it found the lock taken; here again for the case that it had not); only
    // then is the user told, and the program ends.
    SendPermit::End();
    const QString text = LostText(report);
    handler->Log(CDebugTool::Critical, text + QStringLiteral(" Nothing is sent any more."));
    Notifier::Post(text, kCaption, NoticeKind::Error);
    QCoreApplication::exit(1);
}

void ProgramLocks::Release()
{
    m_released = true;
    m_database.reset();
    m_folder.reset();
}
