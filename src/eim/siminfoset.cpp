/*
 * Keeps a count of the messages each SIM sent per day in [SIMInfo]. EnsureTable creates the table
 * with an index over the IMSI and the three date columns. ReadMonth copies one month's rows into
 * CSimInfoItem values. Store writes a batch of items inside one SerialisedWrite run, updating a
 * row or adding one for each item. Each method reports failure as false along with the driver's
 * error text.
 */
#include "siminfoset.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

const QString Table = QStringLiteral("SIMInfo");

} // namespace

CSIMInfoSet::CSIMInfoSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CSIMInfoSet::EnsureTable(QString &error) const
{
    const vexa::platform::TableSpec tableLayout{Table,
                                                {{QStringLiteral("IMSI"), ColumnKind::Text, 255},
                                                 {QStringLiteral("MsgCount"), ColumnKind::Integer},
                                                 {QStringLiteral("Day"), ColumnKind::Integer},
                                                 {QStringLiteral("Month"), ColumnKind::Integer},
                                                 {QStringLiteral("Year"), ColumnKind::Integer}},
                                                {}};
    // The final true is meant to make this the unique key over IMSI and date that the header
    // describes, so that each SIM and day has at most one row.
    const SqlResult made = Database::EnsureSchema(
        m_dataSource, {Schema::CreateTable(m_dataSource, tableLayout),
                       Schema::CreateIndex(Table, QStringLiteral("SIMInfoDay"),
                                           {QStringLiteral("IMSI"), QStringLiteral("Day"),
                                            QStringLiteral("Month"), QStringLiteral("Year")},
                                           true)});
    if (!made)
        error = made.error;
    return bool(made);
}

bool CSIMInfoSet::ReadMonth(int year, int month, std::vector<CSimInfoItem> &rows,
                            QString &error) const
{
    // Rows are sorted by the insertion order the database reports for this data source, so they
    // come back in the order they were first stored.
    const SqlResult read = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT \"IMSI\", \"MsgCount\", \"Day\", \"Month\", \"Year\" FROM %1 "
                       "WHERE \"Year\" = ? AND \"Month\" = ? ORDER BY %2")
            .arg(Schema::Quote(Table), Schema::InsertionOrder(m_dataSource)),
        {year, month}, [&rows](const QSqlQuery &row) {
            CSimInfoItem item;
            item.IMSI = row.value(0).toString();
            item.MsgCount = row.value(1).toInt();
            item.Day = row.value(2).toInt();
            item.Month = row.value(3).toInt();
            item.Year = row.value(4).toInt();
            // The rows are added after whatever the caller's vector already holds; the vector is
            // not cleared first.
            rows.push_back(std::move(item));
            return true;
        });
    if (!read)
        error = read.error;
    return bool(read);
}

bool CSIMInfoSet::Store(const std::vector<CSimInfoItem> &items, QString &error) const
{
    const SqlResult stored = vexa::platform::SerialisedWrite::Run(m_dataSource, Table, [&] {
        for (const CSimInfoItem &item : items) {
            // The IMSI is compared without case, so an item "ABC" updates a stored "abc" row, and
            // the stored spelling stays. The count is replaced rather than added to: 5 written
            // over 3 leaves 5.
            SqlResult updated = Database::Exec(
                m_dataSource,
                QStringLiteral("UPDATE %1 SET \"MsgCount\" = ? WHERE LOWER(\"IMSI\") = LOWER(?) "
                               "AND \"Day\" = ? AND \"Month\" = ? AND \"Year\" = ?")
                    .arg(Schema::Quote(Table)),
                {item.MsgCount, item.IMSI, item.Day, item.Month, item.Year});
            // Only a successful update that matched no row leads to an insert. A failed update
            // skips the insert and is returned below.
            if (updated && updated.rowsAffected == 0)
                updated
                    = Database::Exec(m_dataSource,
                                     QStringLiteral("INSERT INTO %1 (\"MsgCount\", \"IMSI\", "
                                                    "\"Day\", \"Month\", \"Year\") VALUES "
                                                    "(?, ?, ?, ?, ?)")
                                         .arg(Schema::Quote(Table)),
                                     {item.MsgCount, item.IMSI, item.Day, item.Month, item.Year});
            // The first failure ends the loop and becomes the result of the run, so the items
            // after it are not tried.
            if (!updated)
                return updated;
        }
        // The row count of the success result is the number of items, whether each one was updated
        // or inserted.
        return SqlResult{true, {}, int(items.size()), false};
    });
    if (!stored)
        error = stored.error;
    return bool(stored);
}
