#pragma once

#include "agents/transactionquery.h"
#include "agents/transactionqueryresult.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

// How the transaction windows word a logged row: who the other party is, where it was routed,
// its status and date. Names come from the address book and the agent manager, each asked once
// per contact or agent in a pass.
namespace vexa::ui::messaging {

enum class Direction
{
    Incoming,
    Outgoing
};

// A date-time as the lists and dialogs show it, "%B %d, %Y %H:%M:%S" in English.
QString ListDate(const QDateTime &when);

// Looks names up, remembering each answer for the rest of the pass. Safe to use on a worker
// thread: the engines take their own locks.
class NameBook
{
public:
    // The contact's name; false when the address book has no contact with that UserID.
    bool ContactName(long userID, QString &name);
    // The agent's name; false when no agent has that ID.
    bool AgentName(long agentID, QString &name);

private:
    std::map<long, std::optional<QString>> m_contacts; // nothing: no such contact
    std::map<long, std::optional<QString>> m_agents;
};

// Where an incoming row went ("Local" for -1, "ALL" for 0) or for whom an outgoing row was sent
// ("Local" for 0), else the agent's name; `unknown` when no agent has the ID.
QString RouteText(Direction direction, long agentID, NameBook &names,
                  const QString &unknown = QString());

// A row's status as the record dialog shows it: "OK", or "ERROR" with the reason the row failed
// when one was recorded (the modem's answer with its meaning, "unconfirmed", ...).
QString StatusText(bool success, const QString &reason);

// One row of a transaction list as shown.
struct TransactionLine
{
    long TransactionID = 0;
    QString party; // the contact's name, else the number
    QString message;
    QDateTime dateTime;
    QString dateText;
    bool success = false;
    QString route;
    QString imsi;
};

std::vector<TransactionLine> ListLines(const std::vector<CTransactionQueryResult> &rows,
                                       Direction direction, NameBook &names);

// "[n success, m errors]" of a list.
QString CountsText(const std::vector<TransactionLine> &lines);

// A search and what the page shows of it.
struct SearchResult
{
    std::vector<CTransactionQueryResult> incoming;
    std::vector<CTransactionQueryResult> outgoing;
    std::vector<TransactionLine> incomingLines;
    std::vector<TransactionLine> outgoingLines;
};

// Runs the query on the transaction log and words its rows; empty lists when there is no log or
// the query fails. Meant for a worker thread.
SearchResult RunSearch(const CTransactionQuery &query);

} // namespace vexa::ui::messaging
