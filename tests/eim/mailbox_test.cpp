// Mailboxes are the only way work crosses threads: an item lost, duplicated or reordered between
// a producer and the consumer's one-step take is a message lost, sent twice or sent out of order.
#include "eim/mailbox.h"
#include "eim/queueitems.h"
#include "support/waituntil.h"

#include <gtest/gtest.h>
#include <thread>

TEST(MailBox, ItemsFromManyProducersArriveOnceEachInTheirProducersOrder)
{
    constexpr int Producers = 4;
    constexpr int ItemsEach = 2000;
    CMailBox<SMS_ITEM> outbox;
    std::vector<SMS_ITEM> received;
    std::atomic<bool> producersDone{false};
    std::thread consumer([&] {
        for (;;) {
            const bool last = producersDone; // read before the take, so nothing is left behind
            for (SMS_ITEM &item : outbox.TakeAll())
                received.push_back(std::move(item));
            if (last)
                return;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p) {
        producers.emplace_back([&outbox, p] {
            for (int i = 0; i < ItemsEach; ++i) {
                SMS_ITEM item;
                item.JobID = p;
                item.Priority = i;
                item.Numbers = {QString::number(p * ItemsEach + i)};
                outbox.Add(std::move(item));
            }
        });
    }
    for (auto &producer : producers)
        producer.join();
    producersDone = true;
    consumer.join();

    ASSERT_EQ(received.size(), size_t(Producers * ItemsEach));
    std::vector<int> next(Producers, 0);
    for (const SMS_ITEM &item : received) {
        ASSERT_EQ(item.Priority, next[size_t(item.JobID)]) << "producer " << item.JobID;
        EXPECT_EQ(item.Numbers,
                  QStringList{QString::number(item.JobID * ItemsEach + item.Priority)});
        ++next[size_t(item.JobID)];
    }
    EXPECT_EQ(outbox.GetCount(), 0);
}

TEST(MailBox, IndexedAccessNeverReachesOutsideTheQueue)
{
    CMailBox<INCOMING_SMS> undelivered;
    EXPECT_EQ(undelivered.GetCount(), 0);
    undelivered.RemoveAll(); // nothing to remove
    EXPECT_FALSE(undelivered.GetAt(0));

    for (const char *text : {"first", "second", "third"}) {
        INCOMING_SMS sms;
        sms.Message = text;
        undelivered.Add(sms);
    }
    undelivered.RemoveAt(1);
    undelivered.RemoveAt(5);
    undelivered.RemoveAt(-1);
    ASSERT_EQ(undelivered.GetCount(), 2);
    EXPECT_EQ(undelivered.GetAt(0)->Message, "first");
    EXPECT_EQ(undelivered.GetAt(1)->Message, "third");
    EXPECT_FALSE(undelivered.GetAt(2));
    EXPECT_FALSE(undelivered.GetAt(-1));

    // A copy handed out is the caller's own: changing it leaves the queued item alone.
    INCOMING_SMS copy = *undelivered.GetAt(0);
    copy.Message = "changed";
    EXPECT_EQ(undelivered.GetAt(0)->Message, "first");
    // Looking and removing in one locked step, as a delivery pass does.
    const int removed = undelivered.WithLock([](std::vector<INCOMING_SMS> &items) {
        return int(
            std::erase_if(items, [](const INCOMING_SMS &sms) { return sms.Message == "first"; }));
    });
    EXPECT_EQ(removed, 1);
    ASSERT_EQ(undelivered.GetCount(), 1);
    EXPECT_EQ(undelivered.GetAt(0)->Message, "third");
    undelivered.RemoveAll();
    EXPECT_EQ(undelivered.GetCount(), 0);
}
