/*
 * Keeps the queue of picked survey SMS in its own table within the caller's operation. Insert
 * gives each row its PendingID itself, since the column is a plain integer rather than a
 * database-numbered key. ReadAll returns the rows by that ID, with their message, and Delete
 * removes one by ID once its SMS is handed over.
 */
#include "ccsurveypendingset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

QString Quoted()
{
    return Schema::Quote(QString::fromLatin1(CCCSurveyPendingSet::Table));
}

} // namespace

vexa::platform::TableSpec CCCSurveyPendingSet::Spec()
{
    return {QString::fromLatin1(Table),
            {{"PendingID", ColumnKind::Integer},
             {"CCSurveyID", ColumnKind::Integer},
             {"UCID", ColumnKind::Text},
             {"MobileNum", ColumnKind::Text},
             {"RecDate", ColumnKind::DateTime},
             {"SendOutDate", ColumnKind::DateTime},
             {"Message", ColumnKind::LongText},
             {"AgentID", ColumnKind::Text},
             {"Split", ColumnKind::Text}},
            {}};
}

bool CCCSurveyPendingSet::ReadAll(CToolsOperation &op,
                                  const std::function<void(CSurveyLog &&)> &onRow)
{
    // Ordered by PendingID, the ID that Insert gives each row.
    return op.Select(QStringLiteral("SELECT \"PendingID\", \"CCSurveyID\", \"UCID\", "
                                    "\"MobileNum\", \"RecDate\", \"SendOutDate\", \"Message\", "
                                    "\"AgentID\", \"Split\" FROM %1 ORDER BY \"PendingID\"")
                         .arg(Quoted()),
                     {}, [&](const QSqlQuery &row) {
                         CSurveyLog item;
                         item.PendingID = row.value(0).toInt();
                         item.CCSurveyID = row.value(1).toInt();
                         item.UCID = row.value(2).toString();
                         item.MobileNum = row.value(3).toString();
                         item.RecDate = Database::DateFromDb(row.value(4));
                         item.SendOutDate = Database::DateFromDb(row.value(5));
                         // Unlike the sent-log table, this one keeps the message text, in a long
                         // text column.
                         item.Message = row.value(6).toString();
                         item.AgentID = row.value(7).toString();
                         item.Split = row.value(8).toString();
                         onRow(std::move(item));
                         return true;
                     });
}

bool CCCSurveyPendingSet::Insert(CToolsOperation &op, CSurveyLog &item)
{
    qint32 id = 0;
    // Takes a new PendingID from the operation; on failure nothing is inserted and the item keeps
    // its old ID.
    if (!op.NextID(QString::fromLatin1(Table), QStringLiteral("PendingID"), 0, id))
        return false;
    // Set before the insert, so the item carries the new ID even when the insert then fails.
    item.PendingID = id;
    return op.Exec(QStringLiteral("INSERT INTO %1 (\"PendingID\", \"CCSurveyID\", \"UCID\", "
                                  "\"MobileNum\", \"RecDate\", \"SendOutDate\", \"Message\", "
                                  "\"AgentID\", \"Split\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(Quoted()),
                   {id, item.CCSurveyID, item.UCID, item.MobileNum, Database::ToDb(item.RecDate),
                    Database::ToDb(item.SendOutDate), item.Message, item.AgentID, item.Split});
}

bool CCCSurveyPendingSet::Delete(CToolsOperation &op, qint32 pendingID)
{
    // An ID that no row has deletes nothing.
    return op.Exec(QStringLiteral("DELETE FROM %1 WHERE \"PendingID\" = ?").arg(Quoted()),
                   {pendingID});
}
