#pragma once

#include "platform/clock.h"

#include <QDateTime>
#include <QString>

// One transaction-log row as its readers see it. It carries no direction: the list that holds it
// (incoming or outgoing) says which it is. AgentID reads by direction: incoming -1 local, 0 all
// agents, else the agent it was routed to; outgoing 0 this PC, else the agent it was sent for.
class CTransactionQueryResult
{
public:
    CTransactionQueryResult() : DateTime(vexa::platform::Clock::Now()) {}
    virtual ~CTransactionQueryResult() = default;
    CTransactionQueryResult(const CTransactionQueryResult &) = default;
    CTransactionQueryResult &operator=(const CTransactionQueryResult &) = default;

    long TransactionID = 0;
    QString Message;
    QDateTime DateTime;
    long UserID = 0;
    long AgentID = 0;
    QString IMSI;
    QString PhoneNum;
    int Success = 0;
    // Why an outgoing row failed (the modem's refusal in words, "unconfirmed", ...); empty when
    // it did not or nobody said.
    QString Reason;
};
