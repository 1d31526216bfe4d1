/*
 * Turns transaction-log query rows into display lines and summary texts. RunSearch queries the
 * log, then builds the incoming and outgoing lines through ListLines with one shared NameBook.
 * Each contact or agent ID is therefore looked up at most once per search, whichever list it
 * appears in. RouteText and StatusText choose the words shown for the route and the status.
 */
#include "transactionlines.h"

#include "addressbook/baseaddrbkmanager.h"
#include "agents/agentmanager.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "tools/toolstexts.h"

namespace vexa::ui::messaging {

QString ListDate(const QDateTime &when)
{
    // The format gives the full month name, a two-digit day, a four-digit year and a 24-hour time
    // with seconds.
    return vexa::tools::EnglishDate(when, QStringLiteral("MMMM dd, yyyy HH:mm:ss"));
}

namespace {

// The name the lookup gives for the ID, asked once and then remembered; false when it has none.
template <class Lookup>
bool Remembered(std::map<long, std::optional<QString>> &known, long id, QString &name,
                const Lookup &lookup)
{
    // Misses are remembered as nullopt too, so a lookup that failed is not retried for that ID
    // within this map.
    auto entry = known.find(id);
    if (entry == known.end()) {
        QString found;
        entry
            = known.emplace(id, lookup(found) ? std::optional<QString>(found) : std::nullopt).first;
    }
    if (!entry->second)
        return false;
    name = *entry->second;
    return true;
}

} // namespace

bool NameBook::ContactName(long userID, QString &name)
{
    return Remembered(m_contacts, userID, name, [userID](QString &found) {
        CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
        // A null address book manager counts as a miss and is remembered like one.
        return addressBook && addressBook->GetNameByUserID(userID, found);
    });
}

bool NameBook::AgentName(long agentID, QString &name)
{
    return Remembered(m_agents, agentID, name, [agentID](QString &found) {
        const CAgentManager *agents = CResourceHandler::GetInstance()->GetAgentManager();
        return agents && agents->GetAgentName(int(agentID), found);
    });
}

QString RouteText(Direction direction, long agentID, NameBook &names, const QString &unknown)
{
    // The special agent IDs mean something only for incoming rows. For outgoing rows only 0 reads
    // Local, and every other ID goes to the name lookup.
    if (direction == Direction::Incoming && agentID == CAgentManager::RouteLocal)
        return QStringLiteral("Local");
    if (direction == Direction::Incoming && agentID == CAgentManager::RouteToAll)
        return QStringLiteral("ALL");
    if (direction == Direction::Outgoing && agentID == 0)
        return QStringLiteral("Local");
    QString name;
    return names.AgentName(agentID, name) ? name : unknown;
}

std::vector<TransactionLine> ListLines(const std::vector<CTransactionQueryResult> &rows,
                                       Direction direction, NameBook &names)
{
    std::vector<TransactionLine> lines;
    lines.reserve(rows.size());
    for (const CTransactionQueryResult &row : rows) {
        TransactionLine line;
        line.TransactionID = row.TransactionID;
        // When there is no contact name, the party is the row's phone number.
        if (!names.ContactName(row.UserID, line.party))
            line.party = row.PhoneNum;
        line.message = row.Message;
        line.dateTime = row.DateTime;
        line.dateText = ListDate(row.DateTime);
        // Any non-zero Success counts as a success.
        line.success = row.Success != 0;
        line.route = RouteText(direction, row.AgentID, names);
        line.imsi = row.IMSI;
        lines.push_back(std::move(line));
    }
    return lines;
}

QString StatusText(bool success, const QString &reason)
{
    if (success)
        return QStringLiteral("OK");
    // false with "timeout" gives "ERROR: timeout", and an empty reason gives just "ERROR".
    return reason.isEmpty() ? QStringLiteral("ERROR") : QStringLiteral("ERROR: ") + reason;
}

QString CountsText(const std::vector<TransactionLine> &lines)
{
    quint64 successes = 0;
    for (const TransactionLine &line : lines)
        successes += line.success ? 1 : 0;
    // Five lines with three successes give "[3 success, 2 errors]".
    return QStringLiteral("[%1 success, %2 errors]").arg(successes).arg(lines.size() - successes);
}

SearchResult RunSearch(const CTransactionQuery &query)
{
    SearchResult result;
    const CTransactionManager *log = CResourceHandler::GetInstance()->GetTransactionManager();
    // With no transaction manager or a non-zero query result, both lists are emptied and the line
    // lists are built from nothing.
    if (!log || log->Query(query, result.incoming, result.outgoing) != 0) {
        // A failed query shows nothing rather than part of the log.
        result.incoming.clear();
        result.outgoing.clear();
    }
    NameBook names;
    result.incomingLines = ListLines(result.incoming, Direction::Incoming, names);
    result.outgoingLines = ListLines(result.outgoing, Direction::Outgoing, names);
    return result;
}

} // namespace vexa::ui::messaging
