#pragma once

#include "recorddate.h"

#include <QString>
#include <vector>

// One entry of the list of medication and X-ray names the records' items point to.
struct CMedDescEntity
{
    enum Type : quint8
    {
        Medication = 0,
        XRay = 1
    };

    qint32 MedicationID = 0;
    quint8 MedicationType = Medication;
    QString Description;
};

// One item of a record: a description (MedicationItemID is its MedicationID) and five free texts,
// stored and printed as typed.
struct CMedicationItemEntity
{
    qint32 MedicationItemRecordID = 0;
    qint32 MedicationItemID = 0;
    QString Quantity;
    QString Dosage;
    QString Freq;
    QString Timing;
    QString ExpiryDate;
};

// One prescription or X-ray order of a patient (a contact, PatientID its UserID) by a doctor (an
// appointment book).
struct CMedicationEntity
{
    qint32 MedicationRecordID = 0;
    quint8 MedicationTypeID = CMedDescEntity::Medication;
    QDateTime Date = RecordNullDate();
    qint32 PatientID = 0;
    QString PatientName;
    QString NRIC;
    qint32 ApptBookID = 1;
    std::vector<CMedicationItemEntity> items;
};

// What CMedicationManager::QueryMedications looks for.
struct CMedicationQuery
{
    enum Period : qint32
    {
        Today = 0,
        CurrentMonth = 1,
        Customized = 2 // any other value too: the days from FromDate to ToDate, both included
    };
    enum RecordType : quint8
    {
        AllRecords = 0, // any other value too
        MedicationOnly = 1,
        XRayOnly = 2 // every type but medication
    };

    qint32 QueryType = Today;
    QDateTime FromDate = RecordNullDate(); // only the date counts
    QDateTime ToDate = RecordNullDate();   // only the date counts
    quint8 RecordType = AllRecords;
    qint32 PatientID = -1; // below 1: every patient
    QString PatientName;
};
