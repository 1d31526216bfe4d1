#pragma once

#include "apptitem.h"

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
// name (the date-time, recipients and responses live elsewhere). Every call reports false when the
// table cannot be used; the appointment book manager is its only writer.
class CApptSet
{
public:
    explicit CApptSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    // In insertion order; date-time, recipients and responses left as constructed.
    bool ReadAll(std::vector<CApptItem> &appts) const;
    bool Insert(const CApptItem &appt) const;
    // Every column but ApptID and the timing and status of the reminders; the timing (unit, number,
    // preferred time) and status of reminder k+1 too when retimed[k].
    bool Update(int apptID, const CApptItem &appt, const std::array<bool, 3> &retimed) const;
    // The book, date, start and end times and the three statuses.
    bool ChangeDate(int apptID, const CApptItem &appt) const;
    bool UpdateStatuses(const APPT_UPDATE &update) const;
    bool Delete(int apptID) const;
    bool ReadBookApptIDs(int apptBookID, std::vector<int> &apptIDs) const;
    bool DeleteBook(int apptBookID) const;

private:
    bool WriteColumns(int apptID, const CApptItem &appt, const QStringList &columns) const;

    QString m_dataSource;
};
