#pragma once

#include <QDateTime>

// How many more calls one survey may still pick in one window of one day.
struct CSurveySampleSize
{
    qint32 CCSurveyID = 0;
    qint32 Window = 0;    // 1 to 7
    qint32 Remaining = 0; // calls still to pick
    QDateTime Expiry;     // the window's end on the day the counter was made
};
