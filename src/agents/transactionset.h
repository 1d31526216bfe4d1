#pragma once

#include "platform/database.h"
#include "transactionqueryresult.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One row of [TransactionRecord]: the reader's record and its direction.
struct TransactionRow
{
    CTransactionQueryResult record;
    quint8 TransactionType = 0; // 0 outgoing, 1 incoming
    // Work of the writer's own that must be committed with the row or not at all (the send
    // queue entry the row settles); empty for none.
    std::function<vexa::platform::SqlResult()> alongside;
    // Run first, in the same transaction: the writer's claim that what the row records is still
    // its own to record (the send queue entry it holds). When it changes no row, another writer
    // has recorded it already, and neither the row nor its alongside work is written (the row
    // keeps TransactionID 0). Empty: the row is always written.
    std::function<vexa::platform::SqlResult()> claim;
};

// The [TransactionRecord] table of a data source. Every call reports false when the table cannot
// be used (the driver's text in *error where asked for).
class CTransactionSet
{
public:
    explicit CTransactionSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    bool HighestID(long &highest) const;
    // Writes the row with the ID it carries.
    bool Insert(const TransactionRow &row, QString *error = nullptr) const;
    // Writes the row with the next free ID, above atLeast too, and gives the row that ID.
    bool InsertNumbered(TransactionRow &row, long atLeast = 0, QString *error = nullptr) const;
    // The same, with further writes in the same transaction (given the row's ID): all of them
    // are written, or none.
    bool
    InsertNumberedWith(TransactionRow &row, long atLeast, QString *error,
                       const std::function<vexa::platform::SqlResult(long id)> &alongside) const;
    // Writes the rows, each with the next free ID (above atLeast too), and their alongside work
    // in one transaction: all of them or none. The rows get their IDs only when committed.
    bool InsertNumbered(std::vector<TransactionRow> &rows, long atLeast,
                        QString *error = nullptr) const;
    // found is set when a row has that ID; record is filled only then.
    bool ReadOne(long transactionID, CTransactionQueryResult &record, bool &found) const;
    // Every row, oldest first; onRow returns false to stop.
    bool ReadByDate(const std::function<bool(const TransactionRow &)> &onRow) const;
    // The rows stamped from `from` (inclusive) to `until` (exclusive), oldest first, read through
    // the DateTime index; a null bound leaves that side open.
    bool ReadByDate(const QDateTime &from, const QDateTime &until,
                    const std::function<bool(const TransactionRow &)> &onRow) const;
    // Deletes the rows with these IDs in one step: all of them or, on a failure, none.
    bool Delete(const std::vector<long> &transactionIDs) const;
    // The numbers of the rows with these IDs, in ascending ID order; IDs without a row give none.
    bool PhoneNumbers(const std::vector<long> &transactionIDs, QStringList &numbers) const;
    bool SetSuccess(long transactionID, int success) const;

private:
    vexa::platform::SqlResult InsertRow(const TransactionRow &row) const;

    QString m_dataSource;
};
