#pragma once

#include <QString>

// One SIM's balance-load setting: which numbers its modem sends to when a job is shared over
// several modems. Also the record the configuration page reads and writes.
class CPerMonthQuotaTerminal
{
public:
    enum SchemeKind
    {
        NoScheme = 0,
        NumberRangeScheme = 1, // the SIM serves the numbers inside its ranges
        QuotaScheme = 2        // the SIM may send MaxQuota messages a month or a day
    };
    enum QuotaKind : quint8
    {
        PerMonth = 0,
        PerDay = 1
    };

    int TerminalIndex = 0; // the modem's position in the GSM terminal manager's table
    QString IMSI;
    int Scheme = NoScheme;
    quint8 QuotaBasedType = PerMonth;
    int MaxQuota = 0;
    // Ranges "low-high", separated by ";".
    QString NumberRange;
};
