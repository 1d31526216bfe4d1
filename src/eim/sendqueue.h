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
    QString TakenBy;   // the program run that took it last (empty: none, or an older program)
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
        OnModem = 1, // its send has begun (a modem, the gateway or the server has it): it may have
                     // gone out, so it is never sent again by itself
        Taken = 2    // taken for sending, not begun: it waits again once its taker cannot go on
    };

    // Who takes an entry is written with the take: this program run's mark, unique to it (its
    // host, process and a random part). Two programs on one database (one that lost its lock and
    // the one that took it over) then never both take, send or settle one entry.
    static QString ProgramMark();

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

    // Inside the caller's transaction. An entry is removed, rescheduled or started again only
    // while it waits or this program holds it: never one another program has taken.
    static vexa::platform::SqlResult Remove(qint64 queueID);
    // Takes the entries for sending, not begun yet: those still waiting, and those this program
    // holds already (a take whose answer was lost), never one another program has taken. `taken`
    // (when given) lists the entries the take changed: only those may be begun. The mark is the
    // taker's (this program's; tests play another).
    //
    // A take the database no longer allows fails and changes nothing: while this program may not
    // send (SendPermit), and, where its lock can be lost, once the server says that no session of
    // this program holds it (its clock may have stood still while the lock went elsewhere).
    static vexa::platform::SqlResult Take(const std::vector<qint64> &queueIDs, const QString &imsi,
                                          std::vector<qint64> *taken = nullptr,
                                          const QString &mark = ProgramMark());
    // Begins the send of the entries, right before it goes: as Take, but from here on each may
    // have gone out (a re-offer of an agent's request begins it again).
    static vexa::platform::SqlResult MarkOnModem(const std::vector<qint64> &queueIDs,
                                                 const QString &imsi,
                                                 std::vector<qint64> *taken = nullptr,
                                                 const QString &mark = ProgramMark());
    // Those of the entries this program has taken and not begun wait again, in one write (as
    // Reschedule, nothing changes once the server says this program's lock is no longer its own).
    static vexa::platform::SqlResult GiveBack(const std::vector<qint64> &queueIDs);
    // At start: every entry of the interface another program run had taken and not begun waits
    // again (that run is no more, or has lost the database to this one).
    static vexa::platform::SqlResult GiveBackLeftOvers(const QString &interfaceName);
    // Claims the entry for the row about to record it: one changed row while the entry waits or
    // this program holds it (the entry then stays so until the caller's transaction ends), none
    // once another program has taken or settled it. A row recording the entry is written only
    // after a claim that changed a row.
    static vexa::platform::SqlResult Claim(qint64 queueID);
    // Removes an entry that a program run which is no more had taken (found so at start): one
    // changed row when it was still so, none when that run has settled it meanwhile.
    static vexa::platform::SqlResult RemoveLeftOver(const SEND_QUEUE_ENTRY &entry);
    // Makes the entries that earlier runs had taken this program's own, where they are still so:
    // entries it goes on with (an agent's requests offered again).
    static vexa::platform::SqlResult Adopt(const std::vector<SEND_QUEUE_ENTRY> &entries);
    // The ID an entry was handed on with (as its Requester) and its text as it went, so that it
    // can be offered again exactly as it was.
    static vexa::platform::SqlResult SetOffered(qint64 queueID, const QString &requester,
                                                const QString &message);
    // Back to waiting for its next try. A text cut into parts keeps how far it went: the parts
    // sent and the reference of the group under way (SMS_ITEM::PartsSent, ConcatReference).
    // This and StartAgain change nothing once the server says this program's lock is no longer
    // its own: the program that has it now found the entry as it was.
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
    static std::function<vexa::platform::SqlResult()> Claiming(qint64 queueID);
};
