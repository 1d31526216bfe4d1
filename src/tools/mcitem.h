#pragma once

#include "recorddate.h"

#include <QString>

// One medical certificate or time chit as the practice issued it. A plain value: copied into
// lists and dialogs whole.
struct CMCItem
{
    enum Kind : quint8
    {
        MedicalCertificate = 0,
        TimeChit = 1,
        Void = 3
    };

    qint32 MCId = 0; // numbered by the database when the row is stored
    qint32 ApptBkID = 0;
    quint8 Type = MedicalCertificate;
    QString PatientName; // the column "Patient Name"
    QString NRIC;
    QString RefNum; // "MC-%04ld" of the counter
    QDateTime Date = RecordNullDate();
    qint32 NumOfDays = 1;
    QDateTime FromDate = RecordNullDate();
    QDateTime ToDate = RecordNullDate();
    QString StartTime; // time chits: as typed
    QString EndTime;
};
