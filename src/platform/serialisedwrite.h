#pragma once

#include "database.h"

#include <QString>
#include <functional>

namespace vexa::platform {

// Writes that must not interleave with the same write of another program: new IDs numbered
// "highest + 1", counters, read-then-write passes. Two programs on two PCs sharing one database
// run them one after the other, so they never hand out one ID twice.
//
//     qint64 id = 0;
//     SqlResult done = SerialisedWrite::Run(source, "User", [&] {
//         SqlResult next = SerialisedWrite::NextId(source, "User", "UserID", id, m_highestID);
//         return next ? Database::Exec(source, insertSql, {id, ...}) : next;
//     });
//
// The work runs in one write transaction that holds the named lock (on SQLite the write lock of
// the whole file, on PostgreSQL an advisory lock of that name) and is committed when the work
// succeeds. A transaction that fails on a serialisation failure, a dead-lock or a lost server
// connection is rolled back and the work runs again on a new connection, at most Attempts times
// in all; then the driver's text is returned. Nothing of a failed attempt is written, so the work
// must keep its effects in the database (or redo them, as NextId does) until Run returns.
//
// A Run inside another Run (or inside any Transaction) on the same thread and data source joins
// the open transaction: its work runs once, in a savepoint, with its lock taken as well. When it
// succeeds, its writes wait for the outer commit and go with the outer rollback; when it fails,
// only its own writes are undone and its result (a transient one included) goes to the outer
// work, whose retry runs the inner work again. Work that must only be done once the data is
// committed (an SMS handed to a modem) therefore waits for the outermost commit.
class SerialisedWrite
{
public:
    static constexpr int Attempts = 3;

    static SqlResult Run(const QString &dataSource, const QString &lockName,
                         const std::function<SqlResult()> &work);

    // Inside Run: next = the highest value of the column in the table plus one, and more than
    // atLeast (the highest ID the caller already knows of, e.g. one just deleted). In an empty
    // table next is atLeast + 1, so a caller whose IDs start at 0 passes -1.
    static SqlResult NextId(const QString &dataSource, const QString &table, const QString &column,
                            qint64 &next, qint64 atLeast = 0);

    // The common case in one call: under the table's name as the lock, numbers a new row (the
    // column's highest plus one, above atLeast too), writes it through insert(id) and, when
    // committed, gives the ID in *id.
    static SqlResult InsertNumbered(const QString &dataSource, const QString &table,
                                    const QString &idColumn, qint64 atLeast,
                                    const std::function<SqlResult(qint64 id)> &insert, qint64 *id);
};

} // namespace vexa::platform
