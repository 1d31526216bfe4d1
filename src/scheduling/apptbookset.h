#pragma once

#include "apptbookitem.h"

#include "platform/database.h"

#include <QString>
#include <vector>

// [AppointmentBook]: one row per appointment book. Every call gives the driver's text when the
// table cannot be used; the appointment book manager is its only writer.
class CApptBookSet
{
public:
    explicit CApptBookSet(QString dataSource);

    vexa::platform::SqlResult EnsureTable() const;
    vexa::platform::SqlResult
    ReadAll(std::vector<CApptBookItem> &books) const; // in insertion order
    vexa::platform::SqlResult Insert(const CApptBookItem &book) const;
    vexa::platform::SqlResult Update(int apptBookID, const QString &name,
                                     const QString &description) const;
    vexa::platform::SqlResult Delete(int apptBookID) const;

private:
    QString m_dataSource;
};
