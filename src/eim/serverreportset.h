#pragma once

#include "heldrowtable.h"

#include <QDateTime>
#include <QString>
#include <vector>

// A send result for an agent, held by the server side until that agent takes it.
struct HELD_SEND_REPORT
{
    qint32 AgentID = 0;
    QString MsgID; // the agent's ID of the send request
    bool Success = false;
    QDateTime ReportTime;
    QDateTime ExpiredTime;     // dropped after this
    bool Unconfirmed = false;  // failed as far as the server knows, but it may have gone out
    qint64 ServerReportID = 0; // its row; 0 while it has none
};

// The table [ServerReport]: the send results the server side holds for its agents, one row each
// from the transaction that records the send until the agent has it, so neither a crash nor an
// agent away loses one.
class CServerReportSet : public CHeldRowTable
{
public:
    explicit CServerReportSet(QString dataSource);

    // The rows numbered above afterID, oldest first, each with its ServerReportID.
    vexa::platform::SqlResult ReadAll(std::vector<HELD_SEND_REPORT> &rows,
                                      qint64 afterID = 0) const;
    // Adds the row and sets the report's ServerReportID; inside the caller's transaction.
    vexa::platform::SqlResult Insert(HELD_SEND_REPORT &report) const;
};
