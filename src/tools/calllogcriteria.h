#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What one read of the call log looks for, made from one survey and one of its windows.
struct CCallLogCriteria
{
    qint32 CCSurveyID = 0;
    QDateTime WindowStart; // today at the window's From, seconds 0
    QDateTime WindowEnd;   // today at the window's To, seconds 0
    QStringList AgentIDs;
    QStringList SplitIDs;
    qint32 CallDuration = 0;
    qint32 SampleSize = 0;
    QDateTime SendOutTime; // from when the SMS are due
    quint8 SentOutMode = 0;
    QString Message;
    bool AgentFilter = false;
    bool SplitFilter = false;
    qint32 Window = 0; // 1 to 7
};
