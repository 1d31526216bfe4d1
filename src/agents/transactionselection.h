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

    // The span of time outside which no row can be selected, whole days wide so that a row's
    // stored local time and the bound agree also across a change of daylight saving: from the
    // start of the earliest day (null: no lower end) to the start of the day after the latest
    // (null: no upper end). A bound counts only when every direction the query selects has one.
    // False when the query can select no row at all.
    bool Span(QDateTime &from, QDateTime &until) const;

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
