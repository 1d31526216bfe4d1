#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QString>
#include <functional>

// One call as the exchange recorded it.
struct CCallLogRow
{
    QDateTime RecDate;
    QString UCID;
    QString CallerDN;
    qint32 Duration = 0; // seconds
    QString AgentID;
    QString Split;
    qint32 RecMarked = 0; // 1 once a survey took the call
};

// The exchange's [CallLog] table, in a database of the exchange's own: the data source "CallLog"
// of General.ini [Database] (CallLogDriver, CallLogDatabase, CallLogUser, CallLogPassword; an
// ODBC data source name with QODBC). This system never creates the table or adds and deletes
// rows; it reads calls and marks the ones it took.
class CCallLogSet
{
public:
    static constexpr const char *Source = "CallLog";
    static constexpr const char *Table = "CallLog";

    // Reaches the exchange's database; false with the reason when the data source is not
    // configured or does not open (nothing is tried, and no file made, when not configured).
    static bool Open(QString *error = nullptr);

    // Reads the table's columns without taking a row: whether the table is there to be read.
    static vexa::platform::SqlResult Probe();
    // In the table's order, the unmarked calls recorded strictly between the two moments that
    // lasted at least the duration.
    static vexa::platform::SqlResult
    SelectUnmarked(const QDateTime &after, const QDateTime &before, qint32 minDuration,
                   const std::function<void(CCallLogRow &&)> &onRow);
    // The calls recorded on the day, in the table's order.
    static vexa::platform::SqlResult SelectDay(const QDate &day,
                                               const std::function<void(CCallLogRow &&)> &onRow);
    // The calls from the number, compared ignoring case, in the table's order.
    static vexa::platform::SqlResult SelectCaller(const QString &number,
                                                  const std::function<void(CCallLogRow &&)> &onRow);
    // Sets RecMarked to 1 on the unmarked row of this call and no other column; marked tells
    // whether a row changed (another program may have marked it first).
    static vexa::platform::SqlResult Mark(const CCallLogRow &row, bool &marked);
};
