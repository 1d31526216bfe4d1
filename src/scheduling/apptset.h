#pragma once

#include "apptitem.h"

#include "platform/database.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// One pending write-back of an appointment's reminder statuses.
struct APPT_UPDATE
{
    int ApptID = 0;
    quint8 FirstSMSStatus = CApptItem::Pending;
    quint8 SecondSMSStatus = CApptItem::Pending;
    quint8 ThirdSMSStatus = CApptItem::Pending;
};

// [Appointment]: one row per appointment, 39 columns, each holding the CApptItem field of the same
// name (the date-time, recipients and responses live elsewhere). Every call gives the driver's
// text when the table cannot be used; the appointment book manager is its only writer.
class CApptSet
{
public:
    explicit CApptSet(QString dataSource);

    vexa::platform::SqlResult EnsureTable() const;
    // In insertion order; date-time, recipients and responses left as constructed.
    vexa::platform::SqlResult ReadAll(std::vector<CApptItem> &appts) const;
    vexa::platform::SqlResult Insert(const CApptItem &appt) const;
    // Every column but ApptID and the timing and status of the reminders; the timing (unit, number,
    // preferred time) and status of reminder k+1 too when retimed[k].
    vexa::platform::SqlResult Update(int apptID, const CApptItem &appt,
                                     const std::array<bool, 3> &retimed) const;
    // The book, date, start and end times and the three statuses.
    vexa::platform::SqlResult ChangeDate(int apptID, const CApptItem &appt) const;
    // Writes the three statuses only while reminder k (0 to 2) is not yet sent: no row changed
    // means it was taken before.
    vexa::platform::SqlResult TakeReminder(const APPT_UPDATE &update, int k) const;
    vexa::platform::SqlResult Delete(int apptID) const;
    vexa::platform::SqlResult ReadBookApptIDs(int apptBookID, std::vector<int> &apptIDs) const;
    vexa::platform::SqlResult DeleteBook(int apptBookID) const;

private:
    vexa::platform::SqlResult WriteColumns(int apptID, const CApptItem &appt,
                                           const QStringList &columns) const;

    QString m_dataSource;
};
