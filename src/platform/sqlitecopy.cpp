/*
 * Copies, checks and swaps SQLite database files. Copy opens the source read-only and holds one
 * read transaction. It streams the pages with the online backup API into a temporary file beside
 * the target, switches that file to rollback-journal mode, and only then renames it over the
 * target. Any failure removes the temporary file and its companions. Check inspects a file's
 * header, integrity and table names, and PutStagedInPlace renames a staged restore over the live
 * file with the same WAL removal and rename steps.
 */
#include "sqlitecopy.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

// Pages per backup step: progress is reported, and a cancel noticed, once per 256 pages.
constexpr int PagesPerStep = 256;
constexpr int BusyTimeoutMs = 30000;

// One sqlite3 connection, closed when it goes.
class Connection
{
public:
    Connection() = default;
    ~Connection() { Close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool Open(const QString &file, int flags, QString &error)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            error = Error(rc);
            return false;
        }
        // With the busy timeout, a database locked by another connection is waited on for up to 30
        // s instead of failing at once.
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        return true;
    }
    void Close()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *Handle() const { return m_db; }
    // Uses the connection's last message while a handle exists, else SQLite's generic text for rc.
    QString Error(int rc) const
    {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                    : QString::fromUtf8(sqlite3_errstr(rc));
    }
    // Runs the statement and hands each row's first column to onRow (when given).
    bool Run(const char *sql, QString &error,
             const std::function<void(const QString &)> &onRow = {})
    {
        sqlite3_stmt *statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                if (onRow)
                    onRow(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        // A failed prepare and a step that stops with an error both end here; only SQLITE_DONE
        // counts as success, so each statement is run to its end.
        if (rc != SQLITE_DONE)
            error = Error(rc);
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The files SQLite may keep beside a database.
QStringList Companions(const QString &file)
{
    return {file + QStringLiteral("-journal"), file + QStringLiteral("-wal"),
            file + QStringLiteral("-shm")};
}

void RemoveWithCompanions(const QString &file)
{
    QFile::remove(file);
    for (const QString &companion : Companions(file))
        QFile::remove(companion);
}

// Removes the -wal and -shm of a database that is about to be replaced: a -wal left beside the
// new file would be played into it.
bool RemoveWalFiles(const QString &file, QString &error)
{
    for (const QString &companion : QStringList{file + "-wal", file + "-shm"}) {
        // A companion that does not exist is no error; one that exists and cannot be removed is.
        if (QFile::exists(companion) && !QFile::remove(companion)) {
            error = QStringLiteral("%1 cannot be removed").arg(companion);
            return false;
        }
    }
    return true;
}

// Renames over the target in one step and makes the rename itself survive a power cut.
bool RenameOver(const QString &from, const QString &to, QString &error)
{
    // rename replaces the target in one step only within one file system, which is why Copy makes
    // its temporary file beside the target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = QStringLiteral("%1 cannot be written: %2")
                    .arg(to, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Syncing the folder writes its entry for the new name to disk; a folder that cannot be opened
    // is skipped and the rename still counts.
    const int folder = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace

SqliteCopy::Result SqliteCopy::Copy(const QString &source, const QString &target,
                                    const Progress &progress)
{
    Result result;
    if (!QFileInfo(source).isFile()) {
        result.error = QStringLiteral("There is no database file %1").arg(source);
        return result;
    }
    QString temporary;
    {
        // A name of our own beside the target, so the rename stays on one file system.
        QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
        // The file must outlive this scope: it is only closed here and opened again by SQLite
        // below, which treats the empty file as an empty database.
        file.setAutoRemove(false);
        if (!file.open()) {
            result.error
                = QStringLiteral("%1 cannot be written: %2").arg(target, file.errorString());
            return result;
        }
        temporary = file.fileName();
    }

    QString error;
    Connection from, to;
    // BEGIN alone starts a deferred transaction that takes no lock; the SELECT reads the schema so
    // the read snapshot is fixed before the first backup step.
    bool ok = from.Open(source, SQLITE_OPEN_READONLY, error)
              // One read transaction over every step: the pages copied are those of one moment,
              // however much other connections write meanwhile.
              && from.Run("BEGIN", error) && from.Run("SELECT count(*) FROM sqlite_master", error)
              && to.Open(temporary, SQLITE_OPEN_READWRITE, error);
    if (ok) {
        sqlite3_backup *backup = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
        if (!backup) {
            error = to.Error(SQLITE_ERROR);
            ok = false;
        }
        int rc = SQLITE_OK;
        while (ok && rc != SQLITE_DONE) {
            rc = sqlite3_backup_step(backup, PagesPerStep);
            // BUSY and LOCKED are retried by the next step rather than failing the copy.
            if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
                error = QString::fromUtf8(sqlite3_errstr(rc));
                ok = false;
            } else if (progress) {
                // With 1000 pages, 744 remain after the first step, so progress is told 256 of
                // 1000; it is also told after a BUSY or LOCKED step.
                const int total = sqlite3_backup_pagecount(backup);
                if (!progress(total - sqlite3_backup_remaining(backup), total)) {
                    result.cancelled = true;
                    ok = false;
                }
            }
        }
        // finish frees the backup in every case; its error is kept only when nothing failed
        // earlier, so the first error is the one reported.
        if (backup && sqlite3_backup_finish(backup) != SQLITE_OK && ok) {
            error = to.Error(SQLITE_ERROR);
            ok = false;
        }
    }
    from.Close();
    // The copy took the source's journal mode with its pages; a file of its own needs none.
    QString mode;
    ok = ok && to.Run("PRAGMA journal_mode=DELETE", error, [&](const QString &m) { mode = m; });
    if (ok && mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        error = QStringLiteral("the copy stayed in journal mode %1").arg(mode);
        ok = false;
    }
    // The copy's connection closes before the rename, so no handle still points at the temporary
    // name.
    to.Close();
    // The old target's -wal and -shm go first, since a -wal left beside the file would be played
    // into the renamed copy.
    ok = ok && RemoveWalFiles(target, error) && RenameOver(temporary, target, error);
    if (!ok) {
        // A cancelled copy removes its file like a failed one, but leaves result.error empty.
        RemoveWithCompanions(temporary);
        if (!result.cancelled)
            result.error
                = QStringLiteral("%1 could not be copied to %2: %3").arg(source, target, error);
        return result;
    }
    result.ok = true;
    return result;
}

QString SqliteCopy::Check(const QString &file, const QStringList &tables)
{
    QFile header(file);
    if (!QFileInfo(file).isFile() || !header.open(QIODevice::ReadOnly))
        return QStringLiteral("There is no database file %1").arg(file);
    // Sixteen bytes, the text and its terminating NUL: the fixed start of every SQLite 3 file.
    if (header.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("%1 is not a database").arg(file);
    header.close();

    QString error;
    Connection db;
    if (!db.Open(file, SQLITE_OPEN_READONLY, error))
        return QStringLiteral("%1 cannot be read: %2").arg(file, error);
    QStringList problems;
    if (!db.Run("PRAGMA integrity_check", error, [&](const QString &row) { problems << row; }))
        return QStringLiteral("%1 is damaged: %2").arg(file, error);
    // integrity_check answers a single row "ok" when sound, else one row per problem; only the
    // first is reported.
    if (problems != QStringList{QStringLiteral("ok")})
        return QStringLiteral("%1 is damaged: %2").arg(file, problems.value(0));
    QStringList present;
    if (!db.Run("SELECT name FROM sqlite_master WHERE type = 'table'", error,
                [&](const QString &name) { present << name; }))
        return QStringLiteral("%1 cannot be read: %2").arg(file, error);
    // Tables are checked in the order given, and the first missing one is named.
    for (const QString &table : tables)
        if (!present.contains(table))
            return QStringLiteral("%1 is not a Vexa database: it has no table %2").arg(file, table);
    return {};
}

QString SqliteCopy::LiveFile(const QString &dataSource)
{
    if (!Database::IsSqlite(dataSource))
        return {};
    return Database::Config(dataSource).databaseName;
}

QString SqliteCopy::StagedFile(const QString &dataSource)
{
    const QString live = LiveFile(dataSource);
    // A live file /data/vexa.db gives /data/vexa.db.restore; a data source that is not an SQLite
    // file gives empty.
    return live.isEmpty() ? QString() : live + QStringLiteral(".restore");
}

QString SqliteCopy::PutStagedInPlace(const QString &dataSource, bool *failed)
{
    if (failed)
        *failed = false;
    const QString live = LiveFile(dataSource);
    const QString staged = StagedFile(dataSource);
    // With no SQLite file or nothing staged, the result is empty and *failed stays false.
    if (staged.isEmpty() || !QFile::exists(staged))
        return {};
    QString error;
    // On failure the staged file is left where it is, still waiting, and the live file is
    // untouched.
    if (!RemoveWalFiles(live, error) || !RenameOver(staged, live, error)) {
        if (failed)
            *failed = true;
        return QStringLiteral("The restored database %1 could not be put in place of %2 (%3); "
                              "the database in use stays as it was")
            .arg(staged, live, error);
    }
    return QStringLiteral("The restored database is now in use: %1").arg(live);
}

} // namespace vexa::platform
