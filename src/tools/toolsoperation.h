#pragma once

#include "core/resourcehandler.h"
#include "platform/database.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

// One database operation of a tools engine on the main data source, the way every tools engine
// works: the global database lock is held from construction to destruction, so it is released on
// every return; statements take bound values only; an operation that writes runs all its
// statements in one transaction, so a failure half-way leaves nothing behind, and holds the tools'
// write lock, so that programs on several PCs sharing the database never interleave them. Any
// failure (no connection, a statement the database refuses) makes Finish return the engine's code,
// and its text reaches the user through the notifier once the lock has been released.
//
//     CToolsOperation op(DatabaseError, CToolsOperation::Writes);
//     const int result = op.Finish(op.Exec(sql, values) && op.Exec(sql2, values2));
//     if (result == 0) ...change memory, still under the lock...
class CToolsOperation
{
public:
    enum Kind
    {
        Reads,
        Writes
    };

    CToolsOperation(int failureCode, Kind kind);
    ~CToolsOperation();
    CToolsOperation(const CToolsOperation &) = delete;
    CToolsOperation &operator=(const CToolsOperation &) = delete;

    // Whether the connection (and, for writes, the transaction) is there.
    bool IsOpen() const { return m_open; }

    // Each returns false, keeping the database's text, when the operation is not open or the
    // statement fails. onRow returns false to stop at a row.
    bool Exec(const QString &sql, const QVariantList &values = {});
    bool Select(const QString &sql, const QVariantList &values,
                const std::function<bool(const QSqlQuery &)> &onRow);

    // The highest value of the integer column (0 for an empty table).
    bool Highest(const QString &table, const QString &column, qint32 &value);
    // The ID for a new row of the table: one above both the engine's counter (so an ID is never
    // issued twice in a run, deletions included) and the highest ID the table holds (so rows that
    // another program added to a shared database are never overwritten).
    bool NextID(const QString &table, const QString &keyColumn, qint32 counter, qint32 &id);

    // Commits a writing operation when ok; 0, or the failure code when anything failed.
    int Finish(bool ok);

    // The data source every tools table lives in.
    static QString Source();
    // ORDER BY expression for "the order of the table": the order rows were inserted in.
    static QString TableOrder();
    // A WHERE condition that picks only the first row, in table order, whose keyColumn equals the
    // one value bound for it: the row a walk over the table would stop at.
    static QString FirstRowWhere(const QString &table, const QString &keyColumn);
    // The lock every writing operation of the tools holds: on a database several PCs share,
    // their read-then-write steps (new IDs above all, "highest + 1") run one after the other.
    static QString LockName();

private:
    void Failed(const QString &error);

    int m_failureCode;
    CResourceHandler::DatabaseLock m_lock;
    std::optional<vexa::platform::Transaction> m_transaction;
    bool m_open = false;
    bool m_finished = false;
    QString m_error;
};
