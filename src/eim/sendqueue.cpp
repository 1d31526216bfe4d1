/*
 * Keeps the send queue in the main data source and moves each entry through Waiting, Taken and
 * OnModem. Every take writes this run's ProgramMark into TakenBy, so later changes can be limited
 * to entries that wait or that this run holds. Add and EnsureTable create rows, and Load and Count
 * read them. Take and MarkOnModem go through Mark, which checks the send permit and the lock note
 * before any update. Where the lock can be lost, Reschedule, GiveBack and StartAgain also append
 * WhileHeld. Write and the closures run this work inside SerialisedWrite transactions keyed on the
 * table name.
 */
#include "sendqueue.h"

#include "platform/datasourcelock.h"
#include "platform/schema.h"
#include "platform/sendpermit.h"
#include "platform/serialisedwrite.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::DataSourceLock;
using vexa::platform::Schema;
using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;
using vexa::platform::TableSpec;

namespace {

const QString Main = QString::fromLatin1(Database::MainSource);
const QString Table = QStringLiteral("SendQueue");

// Load reads these by position, value(0) to value(17), so a change to this order needs the same
// change there. InterfaceName is left out because Load already filters on it.
const QString Columns = QStringLiteral(
    "\"QueueID\", \"PhoneNum\", \"Message\", \"DCS\", \"Priority\", \"IgnoreDNC\", \"Origin\", "
    "\"JobID\", \"Requester\", \"SenderID\", \"SubmitTime\", \"Attempts\", \"NextTry\", "
    "\"State\", \"IMSI\", \"PartsSent\", \"ConcatRef\", \"TakenBy\"");

// Waiting, or held by this program: what this program may settle.
const QString Settleable = QStringLiteral("(\"State\" = 0 OR \"TakenBy\" = ?)");

// Where this program's lock can be lost, a change that hands an entry on (to a modem, or back to
// the queue) holds only while the server says the lock is still this program's: the program that
// took the database over found the entry as it was then, and goes on from there.
QString WhileHeld()
{
    // An empty result makes callers append nothing, so the WHERE clause stands without a
    // server-side lock check. Otherwise the check is ANDed into the same statement, so the server
    // decides it atomically with the change.
    if (!vexa::platform::SendPermit::LockCanBeLost() || Database::IsSqlite(Main))
        return {};
    return QStringLiteral(" AND ") + DataSourceLock::HeldByThisProgram();
}

// Fails with no rows affected, and the reason is prefixed so callers can report it as it is.
SqlResult Refused(const QString &why)
{
    return SqlResult{false,
                     QStringLiteral("this program may not take from the send queue now: ") + why, 0,
                     false};
}

// Takes (Taken) or begins (OnModem) the entries: see CSendQueue::Take.
SqlResult Mark(const std::vector<qint64> &queueIDs, const QString &imsi, CSendQueue::State state,
               std::vector<qint64> *taken, const QString &mark)
{
    // Cleared first, so that after an early return it lists only the ids this call changed before
    // stopping.
    if (taken)
        taken->clear();
    if (!vexa::platform::SendPermit::Granted())
        return Refused(QStringLiteral("its main database's lock is not known to be its own"));
    // On a share another PC may have written its note over this program's while this one slept
    // (its clocks stood still, so the permit still stands): the file tells, before each change.
    if (!DataSourceLock::NoteStands(Main))
        return Refused(QStringLiteral("another PC's note has replaced this program's in its main "
                                      "database's lock file"));
    const QString held = WhileHeld();
    // Each id is updated on its own so that rowsAffected tells, entry by entry, whether it was
    // taken. The WHERE clause accepts a waiting entry, or one already carrying this mark, so a
    // repeated take by the same mark counts again. Example: for ids [5, 6], where 5 waits and 6
    // carries another mark, 5 changes and is listed, while 6 changes no row and, with no lock
    // check, is skipped, so taken is [5].
    for (const qint64 id : queueIDs) {
        SqlResult step = Database::Exec(
            Main,
            QStringLiteral("UPDATE \"SendQueue\" SET \"State\" = ?, \"IMSI\" = ?, \"TakenBy\" = ? "
                           "WHERE \"QueueID\" = ? AND (\"State\" = ? OR \"TakenBy\" = ?)")
                + held,
            {int(state), imsi, mark, id, int(CSendQueue::Waiting), mark});
        if (!step)
            return step;
        if (step.rowsAffected > 0) {
            if (taken)
                taken->push_back(id);
            continue;
        }
        // Taken elsewhere, or refused by the server: only the lock tells the two apart.
        if (held.isEmpty())
            continue;
        // The callback returns false to stop after the first row; no row at all means the lock
        // condition was false on the server.
        bool stillHeld = false;
        step = Database::Select(
            Main, QStringLiteral("SELECT 1 WHERE ") + DataSourceLock::HeldByThisProgram(), {},
            [&](const QSqlQuery &) {
                stillHeld = true;
                return false;
            });
        if (!step)
            return step;
        if (!stillHeld)
            return Refused(QStringLiteral("its main database's lock is no longer its own"));
    }
    // The count reported is of ids asked for, not ids changed; `taken` holds the changed ones.
    return SqlResult{true, {}, int(queueIDs.size()), false};
}

} // namespace

// Creates the table when absent, adds any column a table from an older build lacks, and indexes
// InterfaceName, which Load, Count and GiveBackLeftOvers filter on. The error text is copied out
// whether or not the schema step succeeded.
bool CSendQueue::EnsureTable(QString *error)
{
    const TableSpec table{Table,
                          {{QStringLiteral("QueueID"), ColumnKind::AutoKey},
                           {QStringLiteral("InterfaceName"), ColumnKind::Text},
                           {QStringLiteral("PhoneNum"), ColumnKind::Text},
                           {QStringLiteral("Message"), ColumnKind::LongText},
                           {QStringLiteral("DCS"), ColumnKind::SmallInteger},
                           {QStringLiteral("Priority"), ColumnKind::Integer},
                           {QStringLiteral("IgnoreDNC"), ColumnKind::Integer},
                           {QStringLiteral("Origin"), ColumnKind::Integer},
                           {QStringLiteral("JobID"), ColumnKind::Integer},
                           {QStringLiteral("Requester"), ColumnKind::Text},
                           {QStringLiteral("SenderID"), ColumnKind::Text},
                           {QStringLiteral("SubmitTime"), ColumnKind::DateTime},
                           {QStringLiteral("Attempts"), ColumnKind::Integer},
                           {QStringLiteral("NextTry"), ColumnKind::DateTime},
                           {QStringLiteral("State"), ColumnKind::SmallInteger},
                           {QStringLiteral("IMSI"), ColumnKind::Text},
                           {QStringLiteral("PartsSent"), ColumnKind::Integer},
                           {QStringLiteral("ConcatRef"), ColumnKind::Integer},
                           {QStringLiteral("TakenBy"), ColumnKind::Text}},
                          {}};
    QStringList statements{Schema::CreateTable(Main, table)};
    statements << Schema::AddMissingColumns(Main, table);
    statements << Schema::CreateIndex(Table, QStringLiteral("SendQueueByInterface"),
                                      {QStringLiteral("InterfaceName")});
    const SqlResult result = Database::EnsureSchema(Main, statements);
    if (error)
        *error = result.error;
    return result.ok;
}

SqlResult CSendQueue::Add(const QString &interfaceName, std::vector<SMS_ITEM> &items, int capacity,
                          bool *full)
{
    // Zero-filled, so the items get keys only after the whole write succeeded.
    std::vector<qint64> ids(items.size(), 0);
    if (full)
        *full = false;
    const SqlResult result = SerialisedWrite::Run(Main, Table, [&]() -> SqlResult {
        // A negative capacity means no limit. Example: with capacity 100, 98 queued and 3 items,
        // the total of 101 exceeds 100, so *full is set and nothing is inserted. The sum is
        // widened to qint64 so it is not done in a mix of int and size_t.
        if (capacity >= 0) {
            // Counted under the lock every writer of the queue takes, so two jobs stored at once
            // see each other's entries.
            int queued = 0;
            if (SqlResult counted = Count(interfaceName, queued); !counted)
                return counted;
            if (qint64(queued) + qint64(items.size()) > capacity) {
                if (full)
                    *full = true;
                return SqlResult{false, QStringLiteral("the queue is full"), 0, false};
            }
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const SMS_ITEM &item = items[i];
            // Select runs the INSERT so that RETURNING hands back the key in the same statement.
            // Attempts and State (Waiting) are written as literal zeros, and only the item's first
            // number is stored.
            SqlResult step = Database::Select(
                Main,
                QStringLiteral("INSERT INTO \"SendQueue\" (\"InterfaceName\", \"PhoneNum\", "
                               "\"Message\", \"DCS\", \"Priority\", \"IgnoreDNC\", \"Origin\", "
                               "\"JobID\", \"Requester\", \"SenderID\", \"SubmitTime\", "
                               "\"Attempts\", \"State\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "0, 0) RETURNING \"QueueID\""),
                {interfaceName, item.Numbers.value(0), item.Message, int(item.DCS), item.Priority,
                 item.IgnoreDNC, item.Origin, item.JobID, item.Requester, item.SenderID,
                 Database::ToDb(item.SubmitTime)},
                [&](const QSqlQuery &row) {
                    ids[i] = row.value(0).toLongLong();
                    return false;
                });
            if (!step)
                return step;
            // A key of zero means RETURNING produced no row, so the whole write fails rather than
            // leave an item without a key.
            if (ids[i] == 0)
                return SqlResult{false, QStringLiteral("the queue gave no key"), 0, false};
        }
        return SqlResult{true, {}, int(items.size()), false};
    });
    // Keys are copied back only on success, so after a failure every item still has QueueID 0.
    if (result)
        for (size_t i = 0; i < items.size(); ++i)
            items[i].QueueID = ids[i];
    return result;
}

// Appends to entries without clearing them first; the callback returns true to go on through every
// row.
SqlResult CSendQueue::Load(const QString &interfaceName, std::vector<SEND_QUEUE_ENTRY> &entries)
{
    return Database::Select(
        Main,
        QStringLiteral("SELECT %1 FROM \"SendQueue\" WHERE \"InterfaceName\" = ? ORDER BY "
                       "\"QueueID\"")
            .arg(Columns),
        {interfaceName}, [&](const QSqlQuery &row) {
            SEND_QUEUE_ENTRY entry;
            SMS_ITEM &item = entry.item;
            item.QueueID = row.value(0).toLongLong();
            item.Numbers = QStringList{row.value(1).toString()};
            item.Message = row.value(2).toString();
            item.DCS = quint8(row.value(3).toUInt());
            item.Priority = row.value(4).toInt();
            item.IgnoreDNC = row.value(5).toInt();
            item.Origin = row.value(6).toInt();
            item.JobID = row.value(7).toInt();
            item.Requester = row.value(8).toString();
            item.SenderID = row.value(9).toString();
            item.SubmitTime = Database::DateFromDb(row.value(10));
            entry.Attempts = row.value(11).toInt();
            entry.NextTry = Database::DateFromDb(row.value(12));
            entry.State = row.value(13).toInt();
            entry.IMSI = row.value(14).toString();
            item.PartsSent = row.value(15).toInt();
            // A NULL ConcatRef becomes -1, the value Reschedule turns back into NULL.
            item.ConcatReference = row.value(16).isNull() ? -1 : row.value(16).toInt();
            entry.TakenBy = row.value(17).toString();
            entries.push_back(std::move(entry));
            return true;
        });
}

SqlResult CSendQueue::Count(const QString &interfaceName, int &count)
{
    // Zero stays when the query fails or returns no row.
    count = 0;
    return Database::Select(
        Main, QStringLiteral("SELECT COUNT(*) FROM \"SendQueue\" WHERE \"InterfaceName\" = ?"),
        {interfaceName}, [&](const QSqlQuery &row) {
            count = row.value(0).toInt();
            return false;
        });
}

QString CSendQueue::ProgramMark()
{
    // A function-local static is built once, on the first call, so every call in this process
    // gives the same mark. The random eight characters separate two runs that happen to share host
    // and process id.
    static const QString mark
        = QStringLiteral("%1:%2:%3")
              .arg(QSysInfo::machineHostName())
              .arg(QCoreApplication::applicationPid())
              .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    return mark;
}

// The parameters fill the queue id first, then Settleable's placeholder. Zero rows are affected
// when another program has the entry.
SqlResult CSendQueue::Remove(qint64 queueID)
{
    return Database::Exec(
        Main, QStringLiteral("DELETE FROM \"SendQueue\" WHERE \"QueueID\" = ? AND ") + Settleable,
        {queueID, ProgramMark()});
}

SqlResult CSendQueue::Take(const std::vector<qint64> &queueIDs, const QString &imsi,
                           std::vector<qint64> *taken, const QString &mark)
{
    // Take and MarkOnModem differ only in the state Mark writes.
    return Mark(queueIDs, imsi, Taken, taken, mark);
}

SqlResult CSendQueue::MarkOnModem(const std::vector<qint64> &queueIDs, const QString &imsi,
                                  std::vector<qint64> *taken, const QString &mark)
{
    return Mark(queueIDs, imsi, OnModem, taken, mark);
}

// Only entries Taken under this mark go back to Waiting. OnModem entries are never reverted here
// because they may already have gone out. Unlike Mark, no permit is checked; only WhileHeld guards
// it.
SqlResult CSendQueue::GiveBack(const std::vector<qint64> &queueIDs)
{
    const QString held = WhileHeld();
    int changed = 0;
    for (const qint64 id : queueIDs) {
        const SqlResult step = Database::Exec(
            Main,
            QStringLiteral("UPDATE \"SendQueue\" SET \"State\" = ? WHERE \"QueueID\" = ? AND "
                           "\"State\" = ? AND \"TakenBy\" = ?")
                + held,
            {int(Waiting), id, int(Taken), ProgramMark()});
        if (!step)
            return step;
        changed += step.rowsAffected;
    }
    return SqlResult{true, {}, changed, false};
}

// COALESCE makes a NULL TakenBy, written by an older program, count as another run's. A plain <>
// against NULL would be unknown and skip that row.
SqlResult CSendQueue::GiveBackLeftOvers(const QString &interfaceName)
{
    return Database::Exec(Main,
                          QStringLiteral("UPDATE \"SendQueue\" SET \"State\" = ? WHERE "
                                         "\"InterfaceName\" = ? AND \"State\" = ? AND "
                                         "COALESCE(\"TakenBy\", '') <> ?"),
                          {int(Waiting), interfaceName, int(Taken), ProgramMark()});
}

// The result's rowsAffected is what the caller checks before writing the row that records the
// entry.
SqlResult CSendQueue::Claim(qint64 queueID)
{
    // Written to itself, so a server keeps the row locked for the caller's transaction.
    return Database::Exec(
        Main,
        QStringLiteral("UPDATE \"SendQueue\" SET \"State\" = \"State\" WHERE \"QueueID\" = ? AND ")
            + Settleable,
        {queueID, ProgramMark()});
}

// The row is deleted only if it is still OnModem under the TakenBy seen at load. A NULL TakenBy is
// compared as an empty string to match the COALESCE, so zero rows are affected once that run
// settled the entry or another run adopted it.
SqlResult CSendQueue::RemoveLeftOver(const SEND_QUEUE_ENTRY &entry)
{
    return Database::Exec(Main,
                          QStringLiteral("DELETE FROM \"SendQueue\" WHERE \"QueueID\" = ? AND "
                                         "\"State\" = ? AND COALESCE(\"TakenBy\", '') = ?"),
                          {entry.item.QueueID, int(OnModem),
                           entry.TakenBy.isNull() ? QStringLiteral("") : entry.TakenBy});
}

// Each OnModem entry is a compare-and-set on the TakenBy seen at load; others are skipped. The
// count reported is entries.size(), not the number adopted.
SqlResult CSendQueue::Adopt(const std::vector<SEND_QUEUE_ENTRY> &entries)
{
    for (const SEND_QUEUE_ENTRY &entry : entries) {
        if (entry.State != OnModem)
            continue;
        SqlResult step = Database::Exec(
            Main,
            QStringLiteral("UPDATE \"SendQueue\" SET \"TakenBy\" = ? WHERE \"QueueID\" = ? AND "
                           "\"State\" = ? AND COALESCE(\"TakenBy\", '') = ?"),
            {ProgramMark(), entry.item.QueueID, int(OnModem),
             entry.TakenBy.isNull() ? QStringLiteral("") : entry.TakenBy});
        if (!step)
            return step;
    }
    return SqlResult{true, {}, int(entries.size()), false};
}

// No state or mark condition applies here, so the text is changed whatever the entry's state.
SqlResult CSendQueue::SetOffered(qint64 queueID, const QString &requester, const QString &message)
{
    return Database::Exec(
        Main,
        QStringLiteral("UPDATE \"SendQueue\" SET \"Requester\" = ?, \"Message\" = ? "
                       "WHERE \"QueueID\" = ?"),
        {requester, message, queueID});
}

// Sets State back to Waiting, even from OnModem, when the entry waits or this program holds it. A
// negative concatReference is stored as a typed NULL int.
SqlResult CSendQueue::Reschedule(qint64 queueID, int attempts, const QDateTime &nextTry,
                                 int partsSent, int concatReference)
{
    return Database::Exec(
        Main,
        QStringLiteral("UPDATE \"SendQueue\" SET \"State\" = ?, \"Attempts\" = ?, \"NextTry\" = "
                       "?, \"PartsSent\" = ?, \"ConcatRef\" = ? WHERE \"QueueID\" = ? AND ")
            + Settleable + WhileHeld(),
        {int(Waiting), attempts, Database::ToDb(nextTry), partsSent,
         concatReference < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(concatReference),
         queueID, ProgramMark()});
}

// Guarded by IMSI, not by Settleable. Example: with lostImsi "A" and a row whose IMSI is now "B",
// no row changes. A null lostImsi matches a row with no IMSI through COALESCE.
SqlResult CSendQueue::StartAgain(qint64 queueID, const QString &lostImsi)
{
    return Database::Exec(
        Main,
        QStringLiteral("UPDATE \"SendQueue\" SET \"State\" = ?, \"PartsSent\" = 0, "
                       "\"ConcatRef\" = NULL, \"IMSI\" = NULL WHERE \"QueueID\" = ? AND "
                       "COALESCE(\"IMSI\", '') = ?")
            + WhileHeld(),
        {int(Waiting), queueID, lostImsi.isNull() ? QStringLiteral("") : lostImsi});
}

// SerialisedWrite runs work in its own transaction under the queue's write lock, the same one Add
// takes.
SqlResult CSendQueue::Write(const std::function<SqlResult()> &work)
{
    return SerialisedWrite::Run(Main, Table, work);
}

std::function<SqlResult()> CSendQueue::Removal(qint64 queueID)
{
    // The id is captured by value, so the closure can run later from the transaction row that
    // carries it.
    return [queueID] { return Remove(queueID); };
}

std::function<SqlResult()> CSendQueue::Claiming(qint64 queueID)
{
    return [queueID] { return Claim(queueID); };
}
