#pragma once

#include "platform/database.h"
#include "smsrequests.h"

#include <QDateTime>
#include <QString>
#include <vector>

// The SMS the remote request service handed out that are not yet in the send queue: table
// [SMSRequestQueue] of the main data source. The service forgets what it hands out, so a reply's
// records are stored here, all in one transaction, as soon as it is read; each leaves the table
// in the transaction that stores its SMS in the send queue. A stop or a kill therefore neither
// loses a record nor sends one twice: what is left is sent after the next start.
class CSMSRequestQueue
{
public:
    struct Entry
    {
        qint64 requestID = 0;
        SMSRequest request;
    };

    static vexa::platform::SqlResult EnsureTable();
    // Stores the records in one transaction, in their order.
    static vexa::platform::SqlResult Add(const std::vector<SMSRequest> &requests,
                                         const QDateTime &received);
    // The oldest records, at most count of them, oldest first.
    static vexa::platform::SqlResult Oldest(qsizetype count, std::vector<Entry> &out);
    static vexa::platform::SqlResult Count(int &count);
    // Inside the caller's transaction, which runs under LockName(): removes the record; taken is
    // false when it was gone already (another program sharing the database took it).
    static vexa::platform::SqlResult Take(qint64 requestID, bool &taken);
    static QString LockName() { return QStringLiteral("SMSRequestQueue"); }
};
