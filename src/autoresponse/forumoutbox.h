#pragma once

#include "platform/database.h"

#include <QByteArray>
#include <QString>

// The forum requests that wait to be sent, kept in [SMSForumOutbox] of the main data source. A
// request is added in the write that records its SMS's rules done, so it exists only when they
// are; it is taken out in a write of its own just before it is sent. So the forum gets each SMS
// at most once: a failed or repeated rules' write adds nothing, and a kill during a request
// loses that request rather than sending it twice.
class CForumOutbox
{
public:
    struct Request
    {
        QString host;   // the forum service's address as ARS.ini gave it, for the log
        QByteArray url; // the whole request address, encoded
    };

    // Creates the table when missing.
    static vexa::platform::SqlResult EnsureTable();
    // Inside the caller's transaction, when it has one.
    static vexa::platform::SqlResult Add(const Request &request);
    // Removes the oldest request and gives it; found is false when none waits.
    static vexa::platform::SqlResult Take(Request &request, bool &found);
};
