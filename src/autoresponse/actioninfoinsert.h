#pragma once

#include "actionitem.h"

#include <QStringList>

// "Information Insertion": appends a row to a workbook sheet from the fields of the message.
// Values: 1 workbook, 2 sheet (the separator of a delimited file), 3 to 5 the source of columns
// A to C (0 the sender's number, n field n of the message, anything else nothing), 6 the field
// delimiter (1 ",", 2 ";", else a blank). An empty sheet first gets the header "Column A",
// "Column B", "Column C". The row is written in one commit; no reply is sent.
class CActionInfoInsert : public CActionItem
{
public:
    static constexpr int SourceColumns = 3;

    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;

    // The message's fields, trimmed: the text before each delimiter, then the rest after the
    // last one; an empty rest ends the split, so a final delimiter adds no empty field.
    static QStringList Fields(const QString &text, const QString &delimiter);
};
