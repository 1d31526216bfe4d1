#pragma once

#include "transactionquery.h"
#include "transactionset.h"

// Decides, row by row, whether a transaction-log query selects a row. The names of the
// originator and route filters are turned into AgentIDs once, when the selection is made.
class TransactionSelection
{
public:
    explicit TransactionSelection(const CTransactionQuery &query);
    bool Selects(const TransactionRow &row) const;

private:
    struct Direction
    {
        bool enabled = false;
        QString imsi;
        bool testAgent = false;
        long agentID = 0;
        const QDateTime *from = nullptr;
        const QDateTime *to = nullptr;
        quint8 party = 0;
        const std::vector<CRecipient> *references = nullptr;
        QString mobile;
    };
    static Direction Side(int enabled, const QString &imsi, int fromEnabled, const QDateTime &from,
                          int toEnabled, const QDateTime &to, quint8 party,
                          const std::vector<CRecipient> &references, const QString &mobile);
    static bool Passes(const Direction &direction, const CTransactionQueryResult &row);
    static bool MatchesReference(const std::vector<CRecipient> &references, long userID);

    const CTransactionQuery &m_query;
    Direction m_outgoing;
    Direction m_incoming;
};
