/*
 * Maps CMCItem to rows of the [MC] table and back, one statement per call run inside the caller's
 * CToolsOperation. Insert and ReadAll share one column list, so each value's position in the
 * statements follows that list; ReadAll reads MCId at 0 and the other columns from 1 on in the
 * same order. SetType changes the kind of one stored item, found by its MCId.
 */
#include "mcset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;

namespace {

// Every column but the key, in the order of the statements below.
const char *const ItemColumns
    = "\"ApptBkID\", \"Type\", \"Patient Name\", \"NRIC\", \"RefNum\", \"Date\", \"NumOfDays\", "
      "\"FromDate\", \"ToDate\", \"StartTime\", \"EndTime\"";

} // namespace

vexa::platform::TableSpec CMCSet::Spec()
{
    return {QString::fromLatin1(Table),
            {{"MCId", ColumnKind::AutoKey},
             {"ApptBkID", ColumnKind::Integer},
             {"Type", ColumnKind::SmallInteger},
             {"Patient Name", ColumnKind::Text},
             {"NRIC", ColumnKind::Text},
             {"RefNum", ColumnKind::Text},
             {"Date", ColumnKind::DateTime},
             {"NumOfDays", ColumnKind::Integer},
             {"FromDate", ColumnKind::DateTime},
             {"ToDate", ColumnKind::DateTime},
             {"StartTime", ColumnKind::Text},
             {"EndTime", ColumnKind::Text}},
            {}};
}

bool CMCSet::Insert(CToolsOperation &op, const CMCItem &item)
{
    // MCId is not in the list, so the database numbers the row. The eleven placeholders take the
    // eleven values in ItemColumns order, with the three dates converted by Database::ToDb.
    return op.Exec(
        QStringLiteral("INSERT INTO \"MC\" (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(QLatin1String(ItemColumns)),
        {item.ApptBkID, int(item.Type), item.PatientName, item.NRIC, item.RefNum,
         Database::ToDb(item.Date), item.NumOfDays, Database::ToDb(item.FromDate),
         Database::ToDb(item.ToDate), item.StartTime, item.EndTime});
}

bool CMCSet::ReadAll(CToolsOperation &op, const std::function<void(CMCItem &&)> &onItem)
{
    // Rows come in CToolsOperation's table order. Each item is built in full before it is handed
    // to onItem, and returning true reads on to the last row.
    return op.Select(
        QStringLiteral("SELECT \"MCId\", %1 FROM \"MC\" ORDER BY ").arg(QLatin1String(ItemColumns))
            + CToolsOperation::TableOrder(),
        {}, [&](const QSqlQuery &row) {
            CMCItem item;
            item.MCId = row.value(0).toInt();
            item.ApptBkID = row.value(1).toInt();
            // The stored number is not checked against the kinds; it is only cut down to a byte.
            item.Type = quint8(row.value(2).toUInt());
            item.PatientName = row.value(3).toString();
            item.NRIC = row.value(4).toString();
            item.RefNum = row.value(5).toString();
            item.Date = Database::DateFromDb(row.value(6));
            item.NumOfDays = row.value(7).toInt();
            item.FromDate = Database::DateFromDb(row.value(8));
            item.ToDate = Database::DateFromDb(row.value(9));
            item.StartTime = row.value(10).toString();
            item.EndTime = row.value(11).toString();
            onItem(std::move(item));
            return true;
        });
}

bool CMCSet::SetType(CToolsOperation &op, qint32 mcId, quint8 type)
{
    // Only the row with this MCId changes; an unknown MCId changes no row.
    return op.Exec(QStringLiteral("UPDATE \"MC\" SET \"Type\" = ? WHERE \"MCId\" = ?"),
                   {int(type), mcId});
}
