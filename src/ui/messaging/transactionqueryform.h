#pragma once

#include "agents/transactionquery.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <vector>

// What the transaction page's controls say about a search, and the query a search runs.
namespace vexa::ui::messaging {

// One direction's group of parameters ("Message sent  " or "Message received  ").
struct QueryGroup
{
    bool ticked = false;
    QString imsi;
    QString agent;        // the originator (outgoing) or the route (incoming)
    quint8 useMobile = 0; // 1: the typed number is the party filter, 0: the references are
    QString partyText;    // the party box, which holds the typed number
    std::vector<CRecipient> references;
    bool fromEnabled = false;
    bool toEnabled = false;
    QDate fromDate;
    QTime fromTime;
    QDate toDate;
    QTime toTime;
};

// A picker pair's date and time of day as the local time they show, daylight saving as in force
// on that day.
QDateTime PickerTime(const QDate &date, const QTime &time);

// Fills the query as a search does. Radio 0 asks for every row, 1 for today's, anything else for
// the parameters: a ticked group sets every field of its direction, an unticked one only
// switches its direction off and leaves its other fields as the last search left them.
void FillQuery(CTransactionQuery &query, int radio, const QueryGroup &outbox,
               const QueryGroup &inbox);

} // namespace vexa::ui::messaging
