#pragma once

#include "permonthquotaterminal.h"

#include <QString>
#include <vector>

// The table [BalanceLoad]: one SIM's balance-load setting per row, one row per IMSI.
class CBalanceLoadSet
{
public:
    explicit CBalanceLoadSet(QString dataSource);

    // Creates the table (and its unique IMSI key) when missing; false with the driver's text.
    bool EnsureTable(QString &error) const;
    // Every row in table order; the terminal index of each is 0.
    bool ReadAll(std::vector<CPerMonthQuotaTerminal> &rows, QString &error) const;
    // The row of the setting's IMSI (case ignored) takes its four settings; without one a row is
    // added.
    bool Store(const CPerMonthQuotaTerminal &setting, QString &error) const;

private:
    QString m_dataSource;
};
