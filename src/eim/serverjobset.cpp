/*
 * Maps INCOMING_SMS records to the ServerJob table through CHeldRowTable, which receives the
 * table's spec when constructed. The spec's column order is the order ReadAll reads by index and
 * Insert passes values, the auto key first. Reading and key assignment are left to the base class.
 */
#include "serverjobset.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::SqlResult;

CServerJobSet::CServerJobSet(QString dataSource)
    : CHeldRowTable(std::move(dataSource), {QStringLiteral("ServerJob"),
                                            {{QStringLiteral("ServerJobID"), ColumnKind::AutoKey},
                                             {QStringLiteral("AgentID"), ColumnKind::Integer},
                                             {QStringLiteral("RcvTime"), ColumnKind::DateTime},
                                             {QStringLiteral("ExpiredTime"), ColumnKind::DateTime},
                                             {QStringLiteral("Message"), ColumnKind::LongText},
                                             {QStringLiteral("Sender"), ColumnKind::Text, 255}},
                                            {}})
{
}

SqlResult CServerJobSet::ReadAll(std::vector<INCOMING_SMS> &rows, qint64 afterID) const
{
    // Positions 0 to 5 follow the spec above, so a new column must be appended there and read here
    // at the next index.
    return ReadAfter(afterID, [&rows](const QSqlQuery &row) {
        INCOMING_SMS sms;
        sms.ServerJobID = row.value(0).toLongLong();
        sms.AgentID = row.value(1).toInt();
        sms.RcvTime = Database::DateFromDb(row.value(2));
        sms.ExpiredTime = Database::DateFromDb(row.value(3));
        sms.Message = row.value(4).toString();
        sms.Sender = row.value(5).toString();
        rows.push_back(std::move(sms));
    });
}

SqlResult CServerJobSet::Insert(INCOMING_SMS &sms) const
{
    // ServerJobID is not among the values; the base Insert fills it through the reference with the
    // key the database numbered.
    return CHeldRowTable::Insert({sms.AgentID, Database::ToDb(sms.RcvTime),
                                  Database::ToDb(sms.ExpiredTime), sms.Message, sms.Sender},
                                 sms.ServerJobID);
}
