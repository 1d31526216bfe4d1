#pragma once

#include "apptbookitem.h"

#include <QString>
#include <vector>

// [AppointmentBook]: one row per appointment book. Every call reports false when the table cannot
// be used; the appointment book manager is its only writer.
class CApptBookSet
{
public:
    explicit CApptBookSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    bool ReadAll(std::vector<CApptBookItem> &books) const; // in insertion order
    bool Insert(const CApptBookItem &book) const;
    bool Update(int apptBookID, const QString &name, const QString &description) const;
    bool Delete(int apptBookID) const;

private:
    QString m_dataSource;
};
