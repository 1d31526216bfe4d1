#pragma once

// One-off schedules written through the program's own engines, as its windows write them, for a
// child program to send: one contact and one schedule per number, each sent once at one time.
#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "scheduling/scheduler.h"
#include "scheduling/scheduletables.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vexa::test {

inline void WriteOneOffSchedules(const QStringList &numbers, const QDateTime &when)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CAddressBookManager addressBook;
    ASSERT_EQ(addressBook.Init(), 0);
    handler->SetAddressBookManager(&addressBook);
    CScheduler scheduler;
    handler->SetScheduler(&scheduler);
    ASSERT_EQ(scheduler.Init(), 0);
    scheduler.StopThreads(); // the program sends them, not this process
    for (int i = 0; i < numbers.size(); ++i) {
        CUser contact;
        contact.ContactInfoStr[0] = QStringLiteral("Customer %1").arg(i);
        contact.ContactInfoStr[1] = numbers[i];
        ASSERT_EQ(addressBook.AddContact(contact), 0);
        // A contact that has not said yes to SMS gets none.
        ASSERT_EQ(addressBook.SetSubscriptionByMobile(numbers[i], true), 0);
        CScheduledEvent schedule;
        schedule.EventName = QStringLiteral("Reminder %1").arg(i);
        schedule.Message = schedule.EventName;
        schedule.HasSpecificDate = 1;
        schedule.SpecificDateTime = when;
        schedule.Recipients = {CRecipient(CRecipient::Contact, contact.UserID)};
        ASSERT_EQ(scheduler.AddEvent(schedule), 0);
    }
    scheduler.CleanUp();
    addressBook.CleanUp();
    handler->SetScheduler(nullptr);
    handler->SetAddressBookManager(nullptr);
    platform::Database::CloseThreadConnections();
}

// Send times not yet done.
inline int PendingScheduleTimes()
{
    std::vector<CEventTiming> timings;
    if (!CScheduleTimingSet(QString::fromLatin1(platform::Database::MainSource)).ReadAll(timings))
        return -1;
    return int(std::count_if(timings.begin(), timings.end(), [](const CEventTiming &t) {
        return t.Status == CEventTiming::Pending;
    }));
}

} // namespace vexa::test
