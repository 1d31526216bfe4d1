/*
 * Reads and writes survey definitions, one [CCSurvey] row each, through the caller's operation.
 * DefinitionColumns and DefinitionValues list the 33 definition columns and their values in the
 * same order. Spec puts the key before them and LastRetrieveDate after, and ReadAll, Insert and
 * UpdateFirst all rely on that order matching. Updates and deletes go through the operation's
 * first-row condition on the survey ID, and after insertion LastRetrieveDate is written only by
 * its own setter.
 */
#include "ccsurveyset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::Column;
using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

QString Quoted()
{
    return Schema::Quote(QString::fromLatin1(CCCSurveySet::Table));
}

// The columns from CCSurveyName to TimeTo7, in table order.
std::vector<Column> DefinitionColumns()
{
    // Twelve fixed columns here; the loop adds three per window, so seven windows make 33 in all.
    std::vector<Column> columns{{"CCSurveyName", ColumnKind::Text},
                                // An SMS text may run past 255 characters (a long SMS).
                                {"CCSurveyMsg", ColumnKind::LongText},
                                {"CallDuration", ColumnKind::Integer},
                                {"Status", ColumnKind::SmallInteger},
                                {"AgentID", ColumnKind::Text},
                                {"SplitID", ColumnKind::Text},
                                {"SampleSize", ColumnKind::Integer},
                                {"SentOutMode", ColumnKind::SmallInteger},
                                {"SendOutTime", ColumnKind::DateTime},
                                {"SetStartEndDate", ColumnKind::Integer},
                                {"StartDate", ColumnKind::DateTime},
                                {"EndDate", ColumnKind::DateTime}};
    // Columns go by window, not by kind: TimeMode1, TimeFrom1, TimeTo1, then TimeMode2, and so on;
    // DefinitionValues and ReadAll walk the windows in the same order.
    for (int n = 1; n <= CCCSurveyInfo::Windows; ++n) {
        columns.push_back({QStringLiteral("TimeMode%1").arg(n), ColumnKind::Integer});
        columns.push_back({QStringLiteral("TimeFrom%1").arg(n), ColumnKind::DateTime});
        columns.push_back({QStringLiteral("TimeTo%1").arg(n), ColumnKind::DateTime});
    }
    return columns;
}

QStringList Names(const std::vector<Column> &columns)
{
    QStringList names;
    for (const Column &column : columns)
        names << Schema::Quote(column.name);
    return names;
}

QVariantList DefinitionValues(const CCCSurveyInfo &survey)
{
    // Must list values in exactly the order of DefinitionColumns, since binding is by position; a
    // column added there needs its value here and a read in ReadAll. The one-byte status and mode
    // go in as int, and the flag as 1 or 0.
    QVariantList values{survey.CCSurveyName,
                        survey.CCSurveyMsg,
                        survey.CallDuration,
                        int(survey.Status),
                        survey.AgentID,
                        survey.SplitID,
                        survey.SampleSize,
                        int(survey.SentOutMode),
                        Database::ToDb(survey.SendOutTime),
                        survey.SetStartEndDate ? 1 : 0,
                        Database::ToDb(survey.StartDate),
                        Database::ToDb(survey.EndDate)};
    // The three values of window i follow its three columns, with index 0 for window 1.
    for (int i = 0; i < CCCSurveyInfo::Windows; ++i)
        values << survey.TimeMode[i] << Database::ToDb(survey.TimeFrom[i])
               << Database::ToDb(survey.TimeTo[i]);
    return values;
}

QString Placeholders(qsizetype count)
{
    QStringList marks;
    // One mark per column: a count of 3 gives "?, ?, ?".
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace

vexa::platform::TableSpec CCCSurveySet::Spec()
{
    // Key first, then the 33 definition columns, then LastRetrieveDate: 35 columns, the order
    // every statement here binds or reads by.
    std::vector<Column> columns{{QString::fromLatin1(KeyColumn), ColumnKind::Integer}};
    for (Column &column : DefinitionColumns())
        columns.push_back(std::move(column));
    columns.push_back({"LastRetrieveDate", ColumnKind::DateTime});
    return {QString::fromLatin1(Table), columns, {}};
}

bool CCCSurveySet::ReadAll(CToolsOperation &op, const std::function<void(CCCSurveyInfo &&)> &onRow)
{
    // Selects the columns by name in Spec order, so the reads below can take them by position.
    return op.Select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                         .arg(Names(Spec().columns).join(QStringLiteral(", ")), Quoted(),
                              CToolsOperation::TableOrder()),
                     {}, [&](const QSqlQuery &row) {
                         CCCSurveyInfo survey;
                         int at = 0;
                         // Each call reads the next column and moves on; the reads below must keep
                         // Spec's order, or every later field gets the wrong column.
                         const auto next = [&] { return row.value(at++); };
                         survey.CCSurveyID = next().toInt();
                         survey.CCSurveyName = next().toString();
                         survey.CCSurveyMsg = next().toString();
                         survey.CallDuration = next().toInt();
                         // Stored as a small integer and cut back to one byte.
                         survey.Status = static_cast<quint8>(next().toUInt());
                         survey.AgentID = next().toString();
                         survey.SplitID = next().toString();
                         survey.SampleSize = next().toInt();
                         survey.SentOutMode = static_cast<quint8>(next().toUInt());
                         survey.SendOutTime = Database::DateFromDb(next());
                         // Any non-zero value counts as set.
                         survey.SetStartEndDate = next().toInt() != 0;
                         survey.StartDate = Database::DateFromDb(next());
                         survey.EndDate = Database::DateFromDb(next());
                         for (int i = 0; i < CCCSurveyInfo::Windows; ++i) {
                             survey.TimeMode[i] = next().toInt();
                             survey.TimeFrom[i] = Database::DateFromDb(next());
                             survey.TimeTo[i] = Database::DateFromDb(next());
                         }
                         // The 35th and last column.
                         survey.LastRetrieveDate = Database::DateFromDb(next());
                         onRow(std::move(survey));
                         return true;
                     });
}

bool CCCSurveySet::Insert(CToolsOperation &op, const CCCSurveyInfo &survey)
{
    const QStringList names = Names(Spec().columns);
    // The key comes first and LastRetrieveDate last, matching the names from Spec, so 35 values
    // fill 35 placeholders.
    QVariantList values{survey.CCSurveyID};
    values << DefinitionValues(survey) << Database::ToDb(survey.LastRetrieveDate);
    return op.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(Quoted(), names.join(QStringLiteral(", ")), Placeholders(names.size())),
                   values);
}

bool CCCSurveySet::UpdateFirst(CToolsOperation &op, const CCCSurveyInfo &survey)
{
    QStringList assignments;
    for (const QString &name : Names(DefinitionColumns()))
        assignments << name + QStringLiteral(" = ?");
    // LastRetrieveDate and the key are left out of the SET list, so editing a survey keeps its
    // retrieve date.
    QVariantList values = DefinitionValues(survey);
    // The ID is bound after the 33 assigned values, so it fills the placeholder of the first-row
    // condition, which comes after them in the text.
    values << survey.CCSurveyID;
    return op.Exec(QStringLiteral("UPDATE %1 SET %2 WHERE ")
                           .arg(Quoted(), assignments.join(QStringLiteral(", ")))
                       + CToolsOperation::FirstRowWhere(QString::fromLatin1(Table),
                                                        QString::fromLatin1(KeyColumn)),
                   values);
}

bool CCCSurveySet::DeleteFirst(CToolsOperation &op, qint32 surveyID)
{
    // The row removed is the one the operation's first-row condition picks for the ID.
    return op.Exec(QStringLiteral("DELETE FROM %1 WHERE ").arg(Quoted())
                       + CToolsOperation::FirstRowWhere(QString::fromLatin1(Table),
                                                        QString::fromLatin1(KeyColumn)),
                   {surveyID});
}

bool CCCSurveySet::SetLastRetrieveDateFirst(CToolsOperation &op, qint32 surveyID,
                                            const QDateTime &when)
{
    // The date binds first, for the SET, and the ID after it, for the condition.
    return op.Exec(QStringLiteral("UPDATE %1 SET \"LastRetrieveDate\" = ? WHERE ").arg(Quoted())
                       + CToolsOperation::FirstRowWhere(QString::fromLatin1(Table),
                                                        QString::fromLatin1(KeyColumn)),
                   {Database::ToDb(when), surveyID});
}
