#pragma once

#include "eventitem.h"
#include "tablehelpers.h"

#include "platform/workerthread.h"

#include <QDateTime>
#include <chrono>
#include <mutex>
#include <vector>

// Sends date events: each active event goes out at most once per local day, on a specific date
// (every year or every month) or to the contacts whose chosen address-book date falls on today.
// Keeps the events in memory and in the [Event] and [EventRecipient] tables; the worker thread
// checks them every period and hands each due message to the external interface manager as a
// recipient-list job.
//
// Locks, always in this order: the resource handler's database lock, the list lock. A pass holds
// both: it writes each event's sent date in the transaction that hands its job over.
class CEventManager
{
public:
    enum Result
    {
        Ok = 0,
        CreateFailed = 701,
        DatabaseFailed = 702
    };

    static constexpr auto Period = std::chrono::milliseconds(10000);

    CEventManager();
    virtual ~CEventManager();
    CEventManager(const CEventManager &) = delete;
    CEventManager &operator=(const CEventManager &) = delete;

    // Loads the events, then starts the worker; 0 or 702.
    int Start();
    // Stops the worker and waits for it, so nothing it uses goes away under it.
    void Stop();

    // Gives the item the next EventID (written back into it) and stores it with its recipients.
    int AddEvent(CEventItem &item);
    int DeleteEvent(int eventID);
    // Rewrites all but the EventID and the LastSent date, so an event that went out today does
    // not go out again after an edit.
    int UpdateEvent(int eventID, const CEventItem &item);
    int GetEvent(int eventID, CEventItem &item) const; // 1 found, 0 not (item untouched)
    void GetEventList(std::vector<CEventItem> &events) const;

    // One pass of the worker: sends what is due now and records the days sent.
    void ProcessEvents();

private:
    int LoadEvents();
    // Each check and Send: 1 when the event is done for today. An event whose job no interface
    // can take (RefusedForGood) is done too, and is added to refused, to be told after the pass.
    int CheckSpecificDateEvent(CEventItem &event, const QDateTime &now,
                               std::vector<RefusedJob> &refused) const;
    int CheckAddrBkDateEvent(CEventItem &event, const QDateTime &now,
                             std::vector<RefusedJob> &refused) const;
    int Send(CEventItem &event, const std::vector<CRecipient> &recipients, const QDateTime &now,
             std::vector<RefusedJob> &refused) const;

    std::vector<CEventItem> m_events;
    int m_highestEventID = 0;
    mutable std::mutex m_listLock;
    vexa::platform::WorkerThread m_worker;
};
