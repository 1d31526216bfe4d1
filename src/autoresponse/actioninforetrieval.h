#pragma once

#include "actionitem.h"

#include <QStringList>

// "Information Retrieval": answers with the cells of column value 5 of every workbook row whose
// column A (and, when value 4 sets a key, column B) match keys taken from the message or the
// sender. Values: 1 workbook, 2 sheet (the separator of a delimited file), 3 and 4 the keys of
// columns A and B (-1 none, 0 the sender's number, n word n of the message), 5 the column
// answered, 6 a header put before the answer. The answer goes in the default message type.
class CActionInfoRetrieval : public CActionItem
{
public:
    static constexpr int WordPlaces = 10;

    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;

    // Whether a cell matches a key: equal ignoring case, or, for the sender's number, by the
    // address book's last-digits rule.
    static bool MatchRow(const QString &key, const QString &cell, bool mobile);
    // The message's words at single blanks, in ten places; words past the tenth are ignored.
    static QStringList Words(const QString &text);
};
