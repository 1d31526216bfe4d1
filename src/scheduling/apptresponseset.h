#pragma once

#include "apptresponseitem.h"

#include "platform/database.h"

#include <QString>
#include <vector>

// One row of [AppointmentResponse] as loaded: the response and the appointment it belongs to.
struct CApptSortedResponse
{
    int ApptID = 0;
    CApptResponseItem Response;
};

// [AppointmentResponse]: one row per appointment and answering number. Its ApptName column is
// written empty and never read. Every call gives the driver's text when the table cannot be
// used; the appointment book manager is its only writer.
class CApptResponseSet
{
public:
    explicit CApptResponseSet(QString dataSource);

    vexa::platform::SqlResult EnsureTable() const;
    vexa::platform::SqlResult
    ReadAll(std::vector<CApptSortedResponse> &rows) const; // in insertion order
    // Records the reply for the appointment: the first row of the appointment from the same number
    // (ignoring case) takes its time and response, keeping its SenderID; without one a row is
    // added.
    vexa::platform::SqlResult Store(int apptID, const CApptResponseItem &response) const;
    vexa::platform::SqlResult DeleteAppt(int apptID) const;

private:
    QString m_dataSource;
};
