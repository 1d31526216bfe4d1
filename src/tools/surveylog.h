#pragma once

#include <QDateTime>
#include <QString>

// One survey SMS: pending (in memory and a [CCSurveyPending] row) until sent, then a
// [CCSurveyLog] row.
struct CSurveyLog
{
    qint32 CCSurveyLogID = 0; // 0 while pending
    qint32 PendingID = 0;     // its [CCSurveyPending] row while pending
    qint32 CCSurveyID = 0;
    QString UCID;
    QString MobileNum; // the caller's number as the exchange stored it
    QDateTime RecDate;
    QDateTime SendOutDate; // pending: when it becomes due; logged: when it was sent
    QString Message;       // pending items only
    QString AgentID;
    QString Split;
};
