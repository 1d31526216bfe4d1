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

// A text begun from a SIM that is not found at start, or that refuses the rest, goes again whole
// as a new message: its entry waits again and forgets the parts sent, their reference and the
// SIM, so a later start (the SIM back, say) never resumes the old message, nor counts it taken.
// An entry another SIM has taken since is left to that SIM.
TEST_P(SendQueueTest, AnEntryStartedAgainForgetsTheLostSimUnlessAnotherTookIt)
{
    ASSERT_TRUE(CSendQueue::EnsureTable());
    std::vector<SMS_ITEM> items(2);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].Message = QStringLiteral("part one, part two %1").arg(i);
        items[i].Numbers = {QStringLiteral("+4520000%1").arg(i)};
    }
    ASSERT_TRUE(CSendQueue::Add("GSMTerminalManager", items));
    const QString lost = QStringLiteral("240071234567890");
    for (const SMS_ITEM &item : items) {
        ASSERT_TRUE(CSendQueue::MarkOnModem({item.QueueID}, lost));
        ASSERT_TRUE(CSendQueue::Reschedule(item.QueueID, 1, QDateTime(), 1, 42));
    }
    // The first is taken for a try by its SIM, which still refuses it.
    ASSERT_TRUE(CSendQueue::MarkOnModem({items[0].QueueID}, lost));
    // The second was handed to another SIM before its row was written.
    ASSERT_TRUE(CSendQueue::MarkOnModem({items[1].QueueID}, QStringLiteral("240079876543210")));
    ASSERT_TRUE(CSendQueue::Reschedule(items[1].QueueID, 0, QDateTime(), 1, 7));

    for (const SMS_ITEM &item : items)
        ASSERT_TRUE(CSendQueue::StartAgain(item.QueueID, lost));

    std::vector<SEND_QUEUE_ENTRY> entries;
    ASSERT_TRUE(CSendQueue::Load("GSMTerminalManager", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].item.PartsSent, 0);
    EXPECT_EQ(entries[0].item.ConcatReference, -1);
    EXPECT_EQ(entries[0].IMSI, QString());
    EXPECT_EQ(entries[0].State, CSendQueue::Waiting);
    EXPECT_EQ(entries[1].item.PartsSent, 1);
    EXPECT_EQ(entries[1].item.ConcatReference, 7);
    EXPECT_EQ(entries[1].IMSI, QStringLiteral("240079876543210"));
}
