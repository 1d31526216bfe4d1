#pragma once

#include "actionitem.h"

#include <vector>

// "Random Info Retrieval": answers a contact that has a positive "SMS Quota" with rows drawn at
// random from a workbook and takes the messages the answer costs off the quota. Values: 1
// workbook, 2 sheet (the separator of a delimited file), 3 rows wanted, 4 a header put before
// the answer. Draws come from the process's random generator, so tests can script them.
class CActionRandomSSRetrieval : public CActionItem
{
public:
    static constexpr int TriesPerRow = 10000;
    static constexpr quint32 DrawRange = 32768; // draws are 0 to 32767

    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;

    // The data rows (2 to totalRows) taken for wanted rows: each row's draws map r to
    // r * (totalRows - 2) / 32767 + 2 and take the first row not taken yet.
    static std::vector<int> DrawRows(int totalRows, int wanted);
    // How many messages a text costs: one up to 160 characters, else one per 148 begun.
    static long MessageCount(qsizetype length);
};
