#pragma once

#include "eventitem.h"
#include "scheduletables.h"

#include <QDate>
#include <QString>
#include <vector>

// [Event]: one row per date event, 17 columns. Every call reports false when the table cannot
// be used; the event manager is its only writer.
class CEventSet
{
public:
    explicit CEventSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    bool ReadAll(std::vector<CEventItem> &events) const; // recipients left empty
    bool Insert(const CEventItem &event) const;          // every column, LastSent included
    // Every column but EventID and the LastSent date.
    bool Update(int eventID, const CEventItem &event) const;
    // Only while the day is not the sent date yet: no row changed means it was taken before.
    vexa::platform::SqlResult UpdateLastSent(int eventID, const QDate &day) const;
    bool Delete(int eventID) const;

private:
    QString m_dataSource;
};

// [EventRecipient]: the three recipient columns, one row per entry of an event's list.
class CEventRecipientSet : public CScheduleRecipientSet
{
public:
    explicit CEventRecipientSet(const QString &dataSource)
        : CScheduleRecipientSet(dataSource, QStringLiteral("EventRecipient"))
    {
    }
};
