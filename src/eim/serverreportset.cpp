/*
 * Maps HELD_SEND_REPORT records to the ServerReport table through CHeldRowTable, which receives
 * the table's spec when constructed. The two flags are stored as SmallInteger 1 or 0 and read back
 * as true for any nonzero value. The spec's column order, key first, is the order ReadAll reads by
 * index and Insert passes values.
 */
#include "serverreportset.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::SqlResult;

CServerReportSet::CServerReportSet(QString dataSource)
    : CHeldRowTable(std::move(dataSource),
                    {QStringLiteral("ServerReport"),
                     {{QStringLiteral("ServerReportID"), ColumnKind::AutoKey},
                      {QStringLiteral("AgentID"), ColumnKind::Integer},
                      {QStringLiteral("MsgID"), ColumnKind::Text, 255},
                      {QStringLiteral("Success"), ColumnKind::SmallInteger},
                      {QStringLiteral("ReportTime"), ColumnKind::DateTime},
                      {QStringLiteral("ExpiredTime"), ColumnKind::DateTime},
                      {QStringLiteral("Unconfirmed"), ColumnKind::SmallInteger}},
                     {}})
{
}

SqlResult CServerReportSet::ReadAll(std::vector<HELD_SEND_REPORT> &rows, qint64 afterID) const
{
    return ReadAfter(afterID, [&rows](const QSqlQuery &row) {
        HELD_SEND_REPORT report;
        report.ServerReportID = row.value(0).toLongLong();
        report.AgentID = row.value(1).toInt();
        report.MsgID = row.value(2).toString();
        // Any nonzero value reads as true, matching the 1 or 0 that Insert writes.
        report.Success = row.value(3).toInt() != 0;
        report.ReportTime = Database::DateFromDb(row.value(4));
        report.ExpiredTime = Database::DateFromDb(row.value(5));
        report.Unconfirmed = row.value(6).toInt() != 0; // NULL in an earlier version's rows
        rows.push_back(std::move(report));
    });
}

SqlResult CServerReportSet::Insert(HELD_SEND_REPORT &report) const
{
    // Values follow the spec after the auto key, and the base Insert sets ServerReportID from the
    // numbered key.
    return CHeldRowTable::Insert({report.AgentID, report.MsgID, report.Success ? 1 : 0,
                                  Database::ToDb(report.ReportTime),
                                  Database::ToDb(report.ExpiredTime), report.Unconfirmed ? 1 : 0},
                                 report.ServerReportID);
}
