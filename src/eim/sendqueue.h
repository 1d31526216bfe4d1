#pragma once

#include "platform/database.h"
#include "queueitems.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

// One number of one accepted job, as the send queue table holds it until its transaction row is
// written.
struct SEND_QUEUE_ENTRY
{
    SMS_ITEM item; // Numbers holds the one number; QueueID the entry's key
    int Attempts = 0;
    QDateTime NextTry; // null: at once
    int State = 0;     // CSendQueue::State
    QString IMSI;      // the SIM of the modem that took it, once one did
};

// The durable send queue: table [SendQueue] of the main data source. Every number of every job
// an interface accepts is stored here before the job is accepted, and leaves it in the
// transaction that writes its transaction row, so nothing accepted lives only in memory. The
// interfaces' outboxes in memory are fed from it, and it is read again at start.
//
// Every call works on the calling thread's connection, so a caller may run it inside its own
// transaction (the row that settles an entry is written in the same one).
class CSendQueue
{
public:
    enum State
    {
        Waiting = 0, // not handed to the line yet: sent at the next start if the program stops
        OnModem = 1  // handed to a modem: it may have gone out, so it is never sent again by itself
    };

    static bool EnsureTable(QString *error = nullptr);

    // Stores the items (one number each) in one transaction and gives each its QueueID; on a
    // failure nothing is stored and the items keep QueueID 0. With a capacity, the interface's
    // entries are counted in that transaction, under the queue's write lock, and items that would
    // take them past it are refused whole: *full is then set and nothing stored.
    static vexa::platform::SqlResult Add(const QString &interfaceName, std::vector<SMS_ITEM> &items,
                                         int capacity = -1, bool *full = nullptr);
    // The interface's entries in the order they were queued.
    static vexa::platform::SqlResult Load(const QString &interfaceName,
                                          std::vector<SEND_QUEUE_ENTRY> &entries);
    static vexa::platform::SqlResult Count(const QString &interfaceName, int &count);

    // Inside the caller's transaction.
    static vexa::platform::SqlResult Remove(qint64 queueID);
    static vexa::platform::SqlResult MarkOnModem(const std::vector<qint64> &queueIDs,
                                                 const QString &imsi);
    // The ID an entry was handed on with (as its Requester) and its text as it went, so that it
    // can be offered again exactly as it was.
    static vexa::platform::SqlResult SetOffered(qint64 queueID, const QString &requester,
                                                const QString &message);
    // Back to waiting for its next try. A text cut into parts keeps how far it went: the parts
    // sent and the reference of the group under way (SMS_ITEM::PartsSent, ConcatReference).
    static vexa::platform::SqlResult Reschedule(qint64 queueID, int attempts,
                                                const QDateTime &nextTry, int partsSent = 0,
                                                int concatReference = -1);
    // A text begun from a SIM that is gone, or that refused the rest: waiting again from its
    // first part, with no reference and no SIM, so it goes out again whole as a new message.
    // Nothing changes when another SIM has taken the entry meanwhile (its IMSI is no longer
    // lostImsi).
    static vexa::platform::SqlResult StartAgain(qint64 queueID, const QString &lostImsi);

    // Runs work on the queue (the calls above) in a transaction of its own.
    static vexa::platform::SqlResult Write(const std::function<vexa::platform::SqlResult()> &work);

    // The work above as a closure, for a transaction row to carry.
    static std::function<vexa::platform::SqlResult()> Removal(qint64 queueID);
};
