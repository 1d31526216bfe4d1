/*
 * Maps the table of sent survey SMS to CSurveyLog items within the caller's operation. ReadSurvey
 * gives one survey's rows in table order, ReadSentAfter gives only the number and send time of
 * rows after a moment, and Insert writes a sent item, leaving the key to the database.
 */
#include "ccsurveylogset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

QString Quoted()
{
    // The table name quoted as the schema quotes identifiers, filled into each statement through
    // %1.
    return Schema::Quote(QString::fromLatin1(CCCSurveyLogSet::Table));
}

} // namespace

vexa::platform::TableSpec CCCSurveyLogSet::Spec()
{
    return {QString::fromLatin1(Table),
            {{"CCSurveyLogID", ColumnKind::AutoKey},
             {"CCSurveyID", ColumnKind::Integer},
             {"UCID", ColumnKind::Text},
             {"MobileNum", ColumnKind::Text},
             {"RecDate", ColumnKind::DateTime},
             {"SendOutDate", ColumnKind::DateTime},
             {"AgentID", ColumnKind::Text},
             {"Split", ColumnKind::Text}},
            {}};
}

bool CCCSurveyLogSet::ReadSurvey(CToolsOperation &op, qint32 surveyID,
                                 const std::function<void(CSurveyLog &&)> &onRow)
{
    // ORDER BY takes the operation's table order, the same order the other sets here read by.
    return op.Select(QStringLiteral("SELECT \"CCSurveyLogID\", \"CCSurveyID\", \"UCID\", "
                                    "\"MobileNum\", \"RecDate\", \"SendOutDate\", \"AgentID\", "
                                    "\"Split\" FROM %1 WHERE \"CCSurveyID\" = ? ORDER BY %2")
                         .arg(Quoted(), CToolsOperation::TableOrder()),
                     {surveyID}, [&](const QSqlQuery &row) {
                         CSurveyLog item;
                         item.CCSurveyLogID = row.value(0).toInt();
                         item.CCSurveyID = row.value(1).toInt();
                         item.UCID = row.value(2).toString();
                         item.MobileNum = row.value(3).toString();
                         item.RecDate = Database::DateFromDb(row.value(4));
                         item.SendOutDate = Database::DateFromDb(row.value(5));
                         item.AgentID = row.value(6).toString();
                         item.Split = row.value(7).toString();
                         onRow(std::move(item));
                         return true;
                     });
}

bool CCCSurveyLogSet::ReadSentAfter(
    CToolsOperation &op, const QDateTime &after,
    const std::function<void(const QString &, const QDateTime &)> &onRow)
{
    // No ORDER BY, so rows come in whatever order the database returns them; the comparison is
    // strict, so a row sent exactly at the moment is left out.
    return op.Select(
        QStringLiteral("SELECT \"MobileNum\", \"SendOutDate\" FROM %1 WHERE \"SendOutDate\" > ?")
            .arg(Quoted()),
        {Database::ToDb(after)}, [&](const QSqlQuery &row) {
            onRow(row.value(0).toString(), Database::DateFromDb(row.value(1)));
            return true;
        });
}

bool CCCSurveyLogSet::Insert(CToolsOperation &op, const CSurveyLog &item, const QDateTime &sentAt)
{
    // CCSurveyLogID is left out of the column list because its AutoKey column is numbered by the
    // database. SendOutDate is written from sentAt, not from the item's own SendOutDate, and the
    // message is not stored.
    return op.Exec(QStringLiteral("INSERT INTO %1 (\"CCSurveyID\", \"UCID\", \"MobileNum\", "
                                  "\"RecDate\", \"SendOutDate\", \"AgentID\", \"Split\") "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)")
                       .arg(Quoted()),
                   {item.CCSurveyID, item.UCID, item.MobileNum, Database::ToDb(item.RecDate),
                    Database::ToDb(sentAt), item.AgentID, item.Split});
}
