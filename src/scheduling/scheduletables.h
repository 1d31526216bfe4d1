#pragma once

#include "scheduledevent.h"

#include "platform/database.h"

#include <QString>
#include <utility>
#include <vector>

// The three schedule tables of the main data source. Every call reports false when the table
// cannot be used; the scheduler is their only writer.

// [Schedule]: one row per schedule, 14 columns.
class CScheduleSet
{
public:
    explicit CScheduleSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    bool ReadAll(std::vector<CScheduledEvent> &schedules) const; // recipients left empty
    bool Insert(const CScheduledEvent &schedule) const;
    bool Update(int eventID, const CScheduledEvent &schedule) const; // all columns but EventID
    bool UpdateStatus(int eventID, quint8 status) const;
    bool Delete(int eventID) const;

private:
    QString m_dataSource;
};

// [ScheduleRecipient]: one row per recipient reference, in list order. Other owners of
// recipient lists (date events, appointments) use the same columns under a table name of their
// own, keyed by their own ID column.
class CScheduleRecipientSet
{
public:
    explicit CScheduleRecipientSet(QString dataSource,
                                   QString tableName = QStringLiteral("ScheduleRecipient"),
                                   QString keyColumn = QStringLiteral("EventID"));

    bool EnsureTable(QString *error = nullptr) const;
    // Every row in insertion order: the owner's ID and the reference.
    vexa::platform::SqlResult ReadAll(std::vector<std::pair<int, CRecipient>> &rows) const;
    vexa::platform::SqlResult Insert(int eventID, const CRecipient &recipient) const;
    // Removes every row of that owner.
    vexa::platform::SqlResult DeleteEvent(int eventID) const;

private:
    // %1 becomes the quoted table name, %2 the quoted key column.
    QString Sql(const char *text) const;
    QString m_dataSource;
    QString m_tableName; // fixed names from code, never outside input
    QString m_keyColumn;
};

// [ScheduleTiming]: one row per send time.
class CScheduleTimingSet
{
public:
    explicit CScheduleTimingSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    bool ReadAll(std::vector<CEventTiming> &timings) const;
    bool Insert(const CEventTiming &timing) const;
    // Only while the time is not handled yet: no row changed means it was taken before.
    vexa::platform::SqlResult MarkHandled(int timeID) const;
    // [Status] of a pending time that fell due while this program could not send: it goes out
    // once sending may go on, also after a restart or from the program that takes the database
    // over. In memory such a time is pending.
    static constexpr int HeldStatus = 2;
    // Only while the time is pending.
    vexa::platform::SqlResult MarkHeld(int timeID) const;
    bool DeleteEvent(int eventID) const;

private:
    QString m_dataSource;
};
