#pragma once

#include "actionitem.h"

#include <QStringList>

// "Register Contact": stores the fields of an SMS into a contact. Values 1 to 5 name the layout
// field that message field 1 to 5 goes to (-1 none), value 6 the delimiter (0 blank, 1 comma,
// 2 semicolon). The contact is the one holding the number of the field mapped to the mobile
// number, else the sender's; a new one is made when no contact holds it. An existing contact is
// changed only when it holds the sender's number, so nobody rewrites another person's record.
// Nothing is replied.
class CActionRegisterContact : public CActionItem
{
public:
    static constexpr int MaxFields = 10;
    static constexpr int Mappings = 5;

    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;

    // Value 6's delimiter: "," for 1, ";" for 2, else a blank.
    static QChar Delimiter(int value);
    // The trimmed texts between delimiters, at most MaxFields: two delimiters in a row give an
    // empty field, a delimiter at the end none.
    static QStringList SplitFields(const QString &text, QChar delimiter);
};
