#pragma once

#include "addressbook/recipient.h"

#include <QDateTime>
#include <QString>
#include <vector>

// The filter of a transaction-log query. QueryType 0 selects every row, 1 today's rows of both
// directions, anything else the per-direction tests on the fields below. A null time is unset.
class CTransactionQuery
{
public:
    enum Type : quint8
    {
        AllRows = 0,
        Today = 1,
        ByParameters = 2
    };
    // The party test of one direction: by recipient references or by a typed number; any other
    // value tests no party.
    enum PartyTest : quint8
    {
        ByRecipients = 0,
        ByMobile = 1
    };

    CTransactionQuery() = default;
    virtual ~CTransactionQuery() = default;
    CTransactionQuery(const CTransactionQuery &) = default;
    CTransactionQuery &operator=(const CTransactionQuery &) = default;

    quint8 QueryType = AllRows;
    quint8 OutboxUseMobile = ByRecipients;
    quint8 InboxUseMobile = ByRecipients;
    int OutboxEnabled = 0;
    int InboxEnabled = 0;
    int OutboxFromEnabled = 0;
    int OutboxToEnabled = 0;
    int InboxFromEnabled = 0;
    int InboxToEnabled = 0;
    QString OutboxIMSI;
    QString InboxIMSI;
    QString Originator; // "Local" or an agent name
    QString RouteTo;    // "All", "Local" or an agent name
    std::vector<CRecipient> Recipients;
    std::vector<CRecipient> Senders;
    QString OutboxMobile;
    QString InboxMobile;
    QDateTime OutboxFrom;
    QDateTime OutboxTo;
    QDateTime InboxFrom;
    QDateTime InboxTo;
};
