#pragma once

#include "actionitem.h"

#include <QDateTime>

// "Export to Text Document": appends one line per received message to the day's file
// "VexaLog<dd><mm><yyyy>.txt" in the folder the entry names (value 1), created with every
// missing parent. The file is UTF-16LE with a byte-order mark written when the file is made;
// a line is date, time, the sender's contact name (or "Unknown"), the number and the text,
// separated by tabs and ended by CR LF.
class CActionSaveToText : public CActionItem
{
public:
    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;

    static QString FileName(const QDate &day);
    // One line; CR, LF and TAB inside the name, number or text become blanks, so a message can
    // neither start a line of its own nor add a column.
    static QString Line(const QDateTime &when, const QString &name, const QString &number,
                        const QString &text);
};
