/*
 * Turns one CTransactionQuery into per-direction tests and applies them one row at a time. The
 * constructor builds a Direction for outgoing and one for incoming rows, each pointing into the
 * query's own fields. It also turns the Originator and RouteTo names into AgentIDs once, through
 * the agent manager. Selects chooses a test by QueryType; under ByParameters a row goes to its own
 * direction's Passes. Span gives whole-day bounds that a reader can use to narrow the rows it
 * reads before each one is tested.
 */
#include "transactionselection.h"

#include "addressbook/baseaddrbkmanager.h"
#include "agentmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

// Compares without regard to case, so "local" and "LOCAL" both match "Local".
bool Is(const QString &text, const char *word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The agent of that name; 0 when no agent manager or no agent has it.
long AgentIDOf(const QString &name)
{
    const CAgentManager *agents = CResourceHandler::GetInstance()->GetAgentManager();
    return agents ? agents->GetAgentID(name) : 0;
}

} // namespace

// The Direction keeps pointers to from, to and references rather than copies, so they must outlive
// it. A bound that is switched off becomes a null pointer, which Passes and Span both read as no
// bound on that side.
TransactionSelection::Direction
TransactionSelection::Side(int enabled, const QString &imsi, int fromEnabled, const QDateTime &from,
                           int toEnabled, const QDateTime &to, quint8 party,
                           const std::vector<CRecipient> &references, const QString &mobile)
{
    Direction side;
    side.enabled = enabled != 0;
    side.imsi = imsi;
    side.from = fromEnabled ? &from : nullptr;
    side.to = toEnabled ? &to : nullptr;
    side.party = party;
    side.references = &references;
    side.mobile = mobile;
    return side;
}

// The query is held by reference and its fields are pointed at, so it must outlive this selection.
TransactionSelection::TransactionSelection(const CTransactionQuery &query)
    : m_query(query),
      m_outgoing(Side(query.OutboxEnabled, query.OutboxIMSI, query.OutboxFromEnabled,
                      query.OutboxFrom, query.OutboxToEnabled, query.OutboxTo,
                      query.OutboxUseMobile, query.Recipients, query.OutboxMobile)),
      m_incoming(Side(query.InboxEnabled, query.InboxIMSI, query.InboxFromEnabled, query.InboxFrom,
                      query.InboxToEnabled, query.InboxTo, query.InboxUseMobile, query.Senders,
                      query.InboxMobile))
{
    // Outgoing rows: "Local" is this PC (0); an unknown agent name selects rows of -1.
    if (!query.Originator.isEmpty()) {
        m_outgoing.testAgent = true;
        if (Is(query.Originator, "Local")) {
            m_outgoing.agentID = 0;
        } else {
            const long id = AgentIDOf(query.Originator);
            // An unknown name cannot keep 0, because 0 on an outgoing row means this PC.
            m_outgoing.agentID = id != 0 ? id : -1;
        }
    }
    // Incoming rows: "All" is all agents (0), "Local" is -1; an unknown agent name selects -2.
    if (!query.RouteTo.isEmpty()) {
        m_incoming.testAgent = true;
        if (Is(query.RouteTo, "All")) {
            m_incoming.agentID = 0;
        } else if (Is(query.RouteTo, "Local")) {
            m_incoming.agentID = -1;
        } else {
            const long id = AgentIDOf(query.RouteTo);
            // For incoming rows 0 means all agents and -1 means local, so an unknown name takes -2
            // and cannot match either meaning.
            m_incoming.agentID = id != 0 ? id : -2;
        }
    }
}

bool TransactionSelection::Selects(const TransactionRow &row) const
{
    // AllRows and Today ignore every direction field, including the enabled flags.
    switch (m_query.QueryType) {
    case CTransactionQuery::AllRows:
        return true;
    case CTransactionQuery::Today:
        // Compares calendar dates, not the last 24 hours: a row stamped at 23:59 yesterday is not
        // selected.
        return row.record.DateTime.date() == vexa::platform::Clock::Now().date();
    default:
        // Any TransactionType other than 0 is tested as incoming.
        return Passes(row.TransactionType == 0 ? m_outgoing : m_incoming, row.record);
    }
}

bool TransactionSelection::Span(QDateTime &from, QDateTime &until) const
{
    // Both bounds start out null, so AllRows returns with both sides open.
    from = until = QDateTime();
    switch (m_query.QueryType) {
    case CTransactionQuery::AllRows:
        return true;
    case CTransactionQuery::Today: {
        const QDate today = vexa::platform::Clock::Now().date();
        from = today.startOfDay();
        // The upper bound is the start of tomorrow, which is exclusive, matching ReadByDate's
        // exclusive until.
        until = today.addDays(1).startOfDay();
        return true;
    }
    default:
        break;
    }
    bool any = false;
    bool openBelow = false;
    bool openAbove = false;
    QDate earliest;
    QDate latest;
    // Example: outgoing from day 3 with no upper bound, and incoming from day 1 to day 5. Then
    // earliest is day 1 and openAbove is set, so from is the start of day 1 and until stays null.
    for (const Direction *side : {&m_outgoing, &m_incoming}) {
        if (!side->enabled)
            continue;
        any = true;
        // A bound that is switched on but holds an invalid QDateTime counts as open, just like one
        // that is switched off.
        if (side->from && side->from->isValid())
            earliest
                = earliest.isValid() ? std::min(earliest, side->from->date()) : side->from->date();
        else
            openBelow = true;
        if (side->to && side->to->isValid())
            latest = latest.isValid() ? std::max(latest, side->to->date()) : side->to->date();
        else
            openAbove = true;
    }
    // A side is bounded only when no enabled direction is open on it, because one open direction
    // can select rows at any time.
    if (!openBelow && earliest.isValid())
        from = earliest.startOfDay();
    if (!openAbove && latest.isValid())
        until = latest.addDays(1).startOfDay();
    // False only when neither direction is enabled; Passes then rejects every row.
    return any;
}

bool TransactionSelection::Passes(const Direction &direction, const CTransactionQueryResult &row)
{
    if (!direction.enabled)
        return false;
    // An empty IMSI matches any row.
    if (!direction.imsi.isEmpty() && direction.imsi.compare(row.IMSI, Qt::CaseInsensitive) != 0)
        return false;
    // An exact match: an incoming agentID of 0 ("All") matches only rows routed to all agents, not
    // rows of every agent.
    if (direction.testAgent && row.AgentID != direction.agentID)
        return false;
    // Both bounds are inclusive.
    if (direction.from && row.DateTime < *direction.from)
        return false;
    // Unlike Span's whole days, these compare full timestamps.
    if (direction.to && row.DateTime > *direction.to)
        return false;
    // With ByRecipients and an empty list, the test falls through and accepts every party. A party
    // value other than the two types also accepts.
    if (direction.party == CTransactionQuery::ByRecipients && !direction.references->empty())
        return MatchesReference(*direction.references, row.UserID);
    if (direction.party == CTransactionQuery::ByMobile)
        return CBaseAddrBkManager::IsSameMobile(direction.mobile, row.PhoneNum);
    return true;
}

// A contact reference matches when the IDs are equal. A group reference needs the address book
// manager and matches nothing when there is none.
bool TransactionSelection::MatchesReference(const std::vector<CRecipient> &references, long userID)
{
    // A row whose number matched no contact belongs to no contact and no group.
    if (userID == 0)
        return false;
    CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
    for (const CRecipient &reference : references) {
        if (reference.RecipientType == CRecipient::Contact && reference.RecipientID == userID)
            return true;
        if (reference.RecipientType == CRecipient::Group && addressBook
            && addressBook->IsUserInGroup(userID, reference.RecipientID))
            return true;
    }
    return false;
}
