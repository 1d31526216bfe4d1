#include "programlocks.h"

#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/datasourcelockkeeper.h"
#include "platform/lockfile.h"
#include "platform/notifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <list>

using vexa::platform::Database;
using vexa::platform::DataFolder;
using vexa::platform::DataSourceLock;
using vexa::platform::LockFile;
using vexa::platform::NoticeKind;
using vexa::platform::Notifier;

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

} // namespace

ProgramLocks::ProgramLocks() = default;

ProgramLocks::~ProgramLocks()
{
    Release();
}

bool ProgramLocks::Take(const TakeOver &takeOver)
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
    return TakeFolder() && TakeDatabase();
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

bool ProgramLocks::TakeDatabase()
{
    m_database = std::make_unique<vexa::platform::DataSourceLockKeeper>(
        Database::MainSource, &m_reports,
        [this](const DataSourceLock::Report &report) { OnDatabaseLock(report); });
    // Until the take's report, which the connect time-out bounds. Socket notifiers wait, the
    // termination signal's among them: the signal itself is noted at once, and the start-up ends
    // on it right after, before any manager starts.
    m_waiting = true;
    if (m_database->Start())
        while (!m_taken)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents
                                            | QEventLoop::ExcludeSocketNotifiers);
    m_waiting = false;
    if (m_taken && m_taken->state == DataSourceLock::State::Held)
        return true;
    if (m_taken)
        TellNotTaken(*m_taken);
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
    // database would send each other's messages again, so this one stops.
    const QString from = report.holder.isEmpty()
                             ? QString()
                             : QStringLiteral(", connected from %1").arg(report.holder);
    Notifier::Post(QStringLiteral("The connection to the main database (%1) was lost and another "
                                  "Vexa program now runs on it%2: this copy stops.")
                       .arg(DataSourceLock::Where(Database::MainSource), from),
                   kCaption, NoticeKind::Error);
    QCoreApplication::exit(1);
}

void ProgramLocks::Release()
{
    m_released = true;
    m_database.reset();
    m_folder.reset();
}
