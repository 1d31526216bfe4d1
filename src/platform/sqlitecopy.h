#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vexa::platform {

// Copies of SQLite database files, for the backup and restore of a data source kept in a file.
// A copy is taken with SQLite's online backup API inside one read transaction: it is the
// database as it stood when the copy began, whole and consistent, while other connections go on
// writing. It is written to a temporary file beside the target and renamed over the target only
// once complete, so a cancelled or failed copy leaves the target as it was and no file behind.
// Copies are self-contained files (rollback-journal mode): no -wal file belongs to them.
class SqliteCopy
{
public:
    // Told after each step: the pages copied and the pages in all; answers false to cancel.
    using Progress = std::function<bool(int done, int total)>;

    struct Result
    {
        bool ok = false;
        bool cancelled = false;
        QString error; // why it failed
    };

    static Result Copy(const QString &source, const QString &target, const Progress &progress = {});

    // Empty when the file is an SQLite database that passes PRAGMA integrity_check and holds
    // every one of the tables; else what is wrong with it.
    static QString Check(const QString &file, const QStringList &tables);

    // The data source's database file when the data source is an SQLite file, else empty.
    static QString LiveFile(const QString &dataSource);
    // Where a restore waits for the next start: beside the live file.
    static QString StagedFile(const QString &dataSource);
    // Run at start-up before any connection to the data source opens: puts a staged restore in
    // place of the live file (the live file's -wal and -shm removed, which belong to the old
    // database, then one rename). Returns what to log; empty when nothing was staged. *failed
    // tells whether a staged file is still waiting.
    static QString PutStagedInPlace(const QString &dataSource, bool *failed = nullptr);
};

} // namespace vexa::platform
