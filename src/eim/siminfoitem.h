#pragma once

#include <QString>

// How many messages one SIM sent on one day (local date): one row of [SIMInfo].
class CSimInfoItem
{
public:
    QString IMSI;
    int MsgCount = 0;
    int Day = 0;
    int Month = 0;
    int Year = 0;
};
