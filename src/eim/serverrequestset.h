#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QString>

// What the server side knows of a send request an agent offers: one it never took, one taken
// whose result is still to come, or one taken with its result.
enum class KnownRequest
{
    New,
    Pending,
    Sent,
    Failed,
    Unconfirmed // failed as far as the server knows, but it may have gone out
};

// The table [ServerRequest]: every send request the server side took from an agent, known by the
// agent, the agent's message ID, the number and the text, with its result once a report holds it.
// Written in the transaction that stores the request, and the result in the one that holds the
// report, so an agent that offers a request again (after a lost link, a stop or a crash on either
// side) finds it taken once and is answered with its result, or by the report still to come.
// Requests are forgotten some days after they were taken (Prune).
class CServerRequestSet
{
public:
    explicit CServerRequestSet(QString dataSource);

    // Creates the table and its indexes when missing, or adds the columns it lacks; false with
    // the driver's text.
    bool EnsureTable(QString &error) const;
    // Whether that request was taken, and its result when known.
    vexa::platform::SqlResult Find(qint32 agentID, const QString &msgID, const QString &number,
                                   const QString &text, KnownRequest &known) const;
    // Notes the request as taken at that time, its result to come; inside the caller's
    // transaction.
    vexa::platform::SqlResult Insert(qint32 agentID, const QString &msgID, const QString &number,
                                     const QString &text, const QDateTime &taken) const;
    // The result of the agent's requests of that ID that have none yet; inside the caller's
    // transaction. Nothing to do where the table does not exist yet.
    vexa::platform::SqlResult SetResult(qint32 agentID, const QString &msgID, bool success,
                                        bool unconfirmed = false) const;
    // Forgets the requests taken before that time.
    vexa::platform::SqlResult Prune(const QDateTime &before) const;

private:
    QString m_dataSource;
};
