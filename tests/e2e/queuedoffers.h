#pragma once

// A job for a child program to send: one SMS to each number, queued as a send window queues it.
#include "eim/sendqueue.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace vexa::test {

inline QStringList QueueOffers(int count, const std::function<QString(int)> &number)
{
    QStringList numbers;
    std::vector<SMS_ITEM> items;
    for (int i = 0; i < count; ++i) {
        numbers << number(i);
        SMS_ITEM item;
        item.Message = QStringLiteral("Offer %1").arg(i);
        item.Numbers = {number(i)};
        items.push_back(item);
    }
    EXPECT_TRUE(CSendQueue::EnsureTable());
    EXPECT_TRUE(CSendQueue::Add(QStringLiteral("GSMTerminalManager"), items));
    return numbers;
}

} // namespace vexa::test
