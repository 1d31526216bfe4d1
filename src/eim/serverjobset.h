#pragma once

#include "heldrowtable.h"
#include "queueitems.h"

#include <QString>
#include <vector>

// The table [ServerJob]: the routed SMS the server side holds for its agents, one row each from
// the transaction that records the SMS until it is delivered or dropped, so a crash loses none.
// Its columns are those of INCOMING_SMS; ServerJobID, numbered by the database, tells the rows
// apart (two routed SMS may agree in every other column).
class CServerJobSet : public CHeldRowTable
{
public:
    explicit CServerJobSet(QString dataSource);

    // The rows numbered above afterID, oldest first, each with its ServerJobID.
    vexa::platform::SqlResult ReadAll(std::vector<INCOMING_SMS> &rows, qint64 afterID = 0) const;
    // Adds the row and sets the SMS's ServerJobID; inside the caller's transaction.
    vexa::platform::SqlResult Insert(INCOMING_SMS &sms) const;
};
