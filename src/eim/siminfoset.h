#pragma once

#include "siminfoitem.h"

#include <QString>
#include <vector>

// The table [SIMInfo]: how many messages each SIM sent on each day, one row per IMSI and day.
// Rows are never deleted.
class CSIMInfoSet
{
public:
    explicit CSIMInfoSet(QString dataSource);

    // Creates the table (and its unique key of IMSI and date) when missing; false with the
    // driver's text.
    bool EnsureTable(QString &error) const;
    // The rows of one month in table order.
    bool ReadMonth(int year, int month, std::vector<CSimInfoItem> &rows, QString &error) const;
    // Each item's count goes into the row of its IMSI (case ignored) and day, added where there
    // is none; all or nothing.
    bool Store(const std::vector<CSimInfoItem> &items, QString &error) const;

private:
    QString m_dataSource;
};
