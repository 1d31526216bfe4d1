#include "programlocks.h"

#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/datasourcelockkeeper.h"
#include "platform/deadnetworklimits.h"
#include "platform/lockfile.h"
#include "platform/notifier.h"
#include "platform/sendpermit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <list>

using vexa::platform::Database;
using vexa::platform::DataFolder;
using vexa::platform::DataSourceLock;
using vexa::platform::LockFile;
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
    return QStringLiteral("Vexa may be running on the PC \"%2\": the lock file %1 names it. That "
                          "file lies on a network or FUSE file system, where this PC cannot see "
                          "whether Vexa still runs there, and two programs on one data folder or "
                          "main database send each message twice.")
        .arg(path, pc);
}

QString TakeOverQuestion(const QString &path, const QString &pc)
{
    return NamedElsewhere(path, pc)
           + QStringLiteral("\n\nTake over only if %1 is switched off or Vexa has ended on it (a "
                            "power cut or a crash leaves the file behind).")
                 .arg(pc);
}

void TellNamedElsewhere(const QString &path, const QString &pc)
{
    Notifier::Post(NamedElsewhere(path, pc)
                       + QStringLiteral("\n\nIf %1 is switched off or Vexa has ended on it (a "
                                        "power cut or a crash leaves the file behind), start Vexa "
                                        "with the option --take-over %1.")
                             .arg(pc),
                   kCaption, NoticeKind::Warning);
}

// Why the start ends: the database's lock could not be had.
void TellNotTaken(const DataSourceLock::Report &report)
{
    if (!report.otherPc.isEmpty()) {
        TellNamedElsewhere(DataSourceLock::LockFilePath(Database::MainSource), report.otherPc);
        return;
    }
    const QString where = DataSourceLock::Where(Database::MainSource);
    if (report.state == DataSourceLock::State::Unreachable) {
        Notifier::Post(QStringLiteral("The main database (%1) cannot be reached:\n%2\n\nVexa "
                                      "sends nothing until it can make sure that no other Vexa "
                                      "program runs on that database: start it again once the "
                                      "database answers.")
                           .arg(where, report.error),
                       kCaption, NoticeKind::Error);
        return;
    }
    const QString from = report.holder.isEmpty()
                             ? QString()
                             : QStringLiteral(", connected from %1").arg(report.holder);
    if (!report.error.isEmpty()) {
        Notifier::Post(QStringLiteral("Vexa is already running on the main database (%1)%2, or "
                                      "that program's PC lost its power and left its database "
                                      "session behind, which this program cannot end (%3). The "
                                      "database's administrator can end it; the server ends it "
                                      "by itself once it notices the lost connection.")
                           .arg(where, from, report.error),
                       kCaption, NoticeKind::Warning);
        return;
    }
    Notifier::Post(QStringLiteral("Vexa is already running on the main database (%1)%2! Several "
                                  "PCs work together through a Vexa server and its agents.")
                       .arg(where, from),
                   kCaption, NoticeKind::Warning);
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
    return [term = SendingTerm(), held = false](
               const vexa::platform::DataSourceLockKeeper::Check &check) mutable {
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
            break; // the permit lapses by itself
        }
    };
}

// A start waits for a server that cannot be reached yet (a PC that boots before its database
// server), and for a holder whose session is silent longer than a live program's ever is (a PC
// that lost its power): it runs once the server answers, or once that session counts as a
// leftover, which the take then ends. A live holder, or a lock file, ends the start at once.
bool Waits(const DataSourceLock::Report &report)
{
    if (report.state == DataSourceLock::State::Unreachable)
        return !Database::IsSqlite(Database::MainSource);
    return report.state == DataSourceLock::State::HeldElsewhere && report.leftoverAt.isValid();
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
    return QStringLiteral("The main database (%1) is held by a Vexa program connected from %2, "
                          "silent since %3: its PC may have lost its power or its network. Vexa "
                          "waits until %4, when that program's session counts as left behind "
                          "(General.ini [Database] StaleLockSeconds), then ends it and starts. "
                          "Quit ends the start.")
        .arg(where, report.holder, Time(report.silentSince), Time(report.leftoverAt));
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
    if (last)
        TellNotTaken(*last);
    Release();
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
    // The server dropped this program's hold and another program took the database: two on one
    // database would send each other's messages again. Sending has stopped already (on the
    // lock's thread, as it found the lock taken; here again for the case that it had not); only
    // then is the user told, and the program ends.
    SendPermit::End();
    const QString from = report.holder.isEmpty()
                             ? QString()
                             : QStringLiteral(", connected from %1").arg(report.holder);
    const QString text = QStringLiteral("The connection to the main database (%1) was lost and "
                                        "another Vexa program now runs on it%2: this copy stops.")
                             .arg(DataSourceLock::Where(Database::MainSource), from);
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
