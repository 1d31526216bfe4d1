// The send queue keeps every accepted SMS until its row is written. A long text cut into parts
// that a stop caught part-way must come back as far as it went, or the next start sends the
// parts already on the air again or never sends the rest.
#include "eim/sendqueue.h"
#include "support/backend.h"

using SendQueueTest = vexa::test::BackendTest;
VEXA_INSTANTIATE_ON_BACKENDS(SendQueueTest);

TEST_P(SendQueueTest, AnEntryRescheduledPartWayComesBackAsFarAsItWent)
{
    ASSERT_TRUE(CSendQueue::EnsureTable());
    std::vector<SMS_ITEM> items(3);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].Message = QStringLiteral("part one, part two %1").arg(i);
        items[i].Numbers = {QStringLiteral("+4510000%1").arg(i)};
    }
    ASSERT_TRUE(CSendQueue::Add("GSMTerminalManager", items));
    const QDateTime due(QDate(2026, 3, 2), QTime(10, 0, 30));
    // Refused for now at its second part; refused before any part; then taken by a modem.
    ASSERT_TRUE(CSendQueue::Reschedule(items[0].QueueID, 2, due, 1, 77));
    ASSERT_TRUE(CSendQueue::Reschedule(items[1].QueueID, 1, due));
    ASSERT_TRUE(CSendQueue::MarkOnModem({items[0].QueueID, items[2].QueueID}, "240071234567890"));

    std::vector<SEND_QUEUE_ENTRY> entries;
    ASSERT_TRUE(CSendQueue::Load("GSMTerminalManager", entries));
    ASSERT_EQ(entries.size(), 3u);
    struct Expected
    {
        int partsSent, reference, attempts, state;
        QDateTime nextTry;
    };
    const Expected expected[] = {{1, 77, 2, CSendQueue::OnModem, due},
                                 {0, -1, 1, CSendQueue::Waiting, due},
                                 {0, -1, 0, CSendQueue::OnModem, QDateTime()}};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].item.QueueID, items[i].QueueID);
        EXPECT_EQ(entries[i].item.PartsSent, expected[i].partsSent);
        EXPECT_EQ(entries[i].item.ConcatReference, expected[i].reference);
        EXPECT_EQ(entries[i].Attempts, expected[i].attempts);
        EXPECT_EQ(entries[i].State, expected[i].state);
        EXPECT_EQ(entries[i].NextTry, expected[i].nextTry);
    }
}
