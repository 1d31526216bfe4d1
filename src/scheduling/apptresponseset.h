#pragma once

#include "apptresponseitem.h"

#include <QString>
#include <vector>

// One row of [AppointmentResponse] as loaded: the response and the appointment it belongs to.
struct CApptSortedResponse
{
    int ApptID = 0;
    CApptResponseItem Response;
};

// [AppointmentResponse]: one row per appointment and answering number. Its ApptName column is
// written empty and never read. Every call reports false when the table cannot be used; the
// appointment book manager is its only writer.
class CApptResponseSet
{
public:
    explicit CApptResponseSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    bool ReadAll(std::vector<CApptSortedResponse> &rows) const; // in insertion order
    // Records the reply for the appointment: the first row of the appointment from the same number
    // (ignoring case) takes its time and response, keeping its SenderID; without one a row is
    // added.
    bool Store(int apptID, const CApptResponseItem &response) const;
    bool DeleteAppt(int apptID) const;

private:
    QString m_dataSource;
};
