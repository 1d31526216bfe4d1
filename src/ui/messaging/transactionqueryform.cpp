/*
 * Turns the transaction page's controls into a CTransactionQuery. FillQuery sets the query type
 * from the radio choice. For a parameter search it copies each QueryGroup into one direction's
 * fields through a QuerySide of references, so one Fill routine serves both the outbox and the
 * inbox fields.
 */
#include "transactionqueryform.h"

namespace vexa::ui::messaging {

QDateTime PickerTime(const QDate &date, const QTime &time)
{
    // The time is rebuilt from its hour, minute and second, so any milliseconds are dropped:
    // 10:15:30.250 becomes 10:15:30.
    return QDateTime(date, QTime(time.hour(), time.minute(), time.second()));
}

namespace {

// The fields of one direction of the query.
struct QuerySide
{
    int &enabled;
    QString &imsi;
    QString &agent;
    quint8 &useMobile;
    QString &mobile;
    std::vector<CRecipient> &references;
    int &fromEnabled;
    QDateTime &from;
    int &toEnabled;
    QDateTime &to;
};

void Fill(QuerySide side, const QueryGroup &group)
{
    // An unticked group writes only this flag; the early return keeps the direction's other fields
    // as the previous query left them.
    side.enabled = group.ticked ? 1 : 0;
    if (!group.ticked)
        return;
    side.imsi = group.imsi;
    side.agent = group.agent;
    side.useMobile = group.useMobile;
    side.mobile = group.partyText;
    side.references = group.references;
    side.fromEnabled = group.fromEnabled ? 1 : 0;
    // A bound is written only when enabled, so a disabled bound keeps its old value.
    if (group.fromEnabled)
        side.from = PickerTime(group.fromDate, group.fromTime);
    side.toEnabled = group.toEnabled ? 1 : 0;
    if (group.toEnabled)
        side.to = PickerTime(group.toDate, group.toTime);
}

} // namespace

void FillQuery(CTransactionQuery &query, int radio, const QueryGroup &outbox,
               const QueryGroup &inbox)
{
    // The radio index itself is stored as the query type, and neither direction's fields are
    // touched.
    if (radio == 0 || radio == 1) {
        query.QueryType = quint8(radio);
        return;
    }
    query.QueryType = CTransactionQuery::ByParameters;
    // The outbox group's agent goes to Originator and its references to Recipients; the inbox call
    // below puts the same members into RouteTo and Senders.
    Fill({query.OutboxEnabled, query.OutboxIMSI, query.Originator, query.OutboxUseMobile,
          query.OutboxMobile, query.Recipients, query.OutboxFromEnabled, query.OutboxFrom,
          query.OutboxToEnabled, query.OutboxTo},
         outbox);
    Fill({query.InboxEnabled, query.InboxIMSI, query.RouteTo, query.InboxUseMobile,
          query.InboxMobile, query.Senders, query.InboxFromEnabled, query.InboxFrom,
          query.InboxToEnabled, query.InboxTo},
         inbox);
}

} // namespace vexa::ui::messaging
