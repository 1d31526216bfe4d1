#pragma once

#include "queueitems.h"

#include <QString>
#include <vector>

// The table [ServerJob]: the routed SMS the server side holds for its agents, one row each from
// the moment it is queued until it is delivered or dropped, so a crash loses none. Its columns
// are those of INCOMING_SMS; ServerJobID, numbered by the database, tells the rows apart (two
// routed SMS may agree in every other column).
class CServerJobSet
{
public:
    explicit CServerJobSet(QString dataSource);

    // Creates the table when missing; false with the driver's text.
    bool EnsureTable(QString &error) const;
    // Every row, oldest first, each with its ServerJobID.
    bool ReadAll(std::vector<INCOMING_SMS> &rows) const;
    // Adds the row and sets the SMS's ServerJobID.
    bool Insert(INCOMING_SMS &sms) const;
    bool Delete(qint64 serverJobID) const;

private:
    QString m_dataSource;
};
