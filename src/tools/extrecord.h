#pragma once

#include <QDateTime>
#include <QString>

// One row of the [External] table as it waits to be sent.
struct CExtRecord
{
    qint32 ItemID = 0;
    QString MsgContent;
    QString Mobile; // numbers separated by ";"
    quint8 TransactType = 0;
    QDateTime DateTime;
    quint8 DCS = 0; // message type 0 to 4
    QString Reserved1;
    QString Reserved2;
    QString Reserved3;
};
