#pragma once

#include "medicationentity.h"

#include <vector>

namespace vexa::platform {
class IPrintCanvas;
}

// The medication engine: a clinic's medication and X-ray records with their items, the list of
// medication and X-ray names the items point to, and the dispensing labels of a record. A member
// of the tools manager; used from the user-interface thread.
//
// Every database operation follows the tools' pattern (CToolsOperation): the global database lock
// for the whole operation, a record and its items written in one transaction, and the name list
// changed only once the database has taken the change. Results are 0 or DatabaseError.
class CMedicationManager
{
public:
    enum Result
    {
        Ok = 0,
        DatabaseError = 903
    };

    // Makes the three tables and loads the ID counters and the name list: Ok or DatabaseError.
    int Init();
    void Stop() {}

    // Names. A new name gets the next MedicationID (written into the caller's entry) and goes to
    // the end of the list; the same text may be there twice.
    int AddMedicationDesc(CMedDescEntity &entry);
    // Type and text of the first row and list entry with the MedicationID; an unknown ID is no
    // error.
    int UpdateMedicationDesc(const CMedDescEntity &entry);
    // Items that name it keep its ID, which is never issued again.
    int DeleteMedicationDesc(qint32 medicationID);
    // From the list in memory: type and text of the entry with the entry's MedicationID (the
    // entry stays as it is when there is none), a copy of the list, and the MedicationID of the
    // first entry whose text is the name apart from letter case (0 when none).
    void GetMedicationDesc(CMedDescEntity &entry) const;
    void GetMedicationDescList(std::vector<CMedDescEntity> &list) const { list = m_descriptions; }
    qint32 FindMedicationID(const QString &name) const;

    // Records. A new record gets the next MedicationRecordID (written into the caller's record)
    // and its items the next MedicationItemRecordIDs, in their order.
    int AddMedication(CMedicationEntity &record);
    // Rewrites the first row with the record's MedicationRecordID and replaces its items by the
    // record's, with new item IDs. No such row: nothing is written, Ok.
    int UpdateMedication(const CMedicationEntity &record);
    // The record and every item with its MedicationRecordID, also when the record row is gone.
    int DeleteMedication(qint32 recordID);
    // Appends the records of the period (today, this month or the days from FromDate to ToDate,
    // by the process clock) of the record type and patient, in MedicationRecordID order, each
    // with its items in their order.
    int QueryMedications(const CMedicationQuery &query, std::vector<CMedicationEntity> &records);

    // The record's dispensing labels, one per item, six to a page (two columns, three rows);
    // more items go on further pages. The canvas's font is the same after.
    void PrintMedicationLabels(vexa::platform::IPrintCanvas &canvas,
                               const CMedicationEntity &record) const;
    // The pages PrintMedicationLabels takes: at least one.
    static int LabelPageCount(const CMedicationEntity &record);

private:
    bool CreateTables();
    bool InsertItems(class CToolsOperation &op, qint32 recordID,
                     const std::vector<CMedicationItemEntity> &items);

    std::vector<CMedDescEntity> m_descriptions;
    qint32 m_lastMedicationRecordID = 0;
    qint32 m_lastMedicationItemRecordID = 0;
    qint32 m_lastMedicationID = 0;
};
