#pragma once

#include <QDateTime>
#include <QString>

// One reply to an appointment reminder. Within its appointment a reply is keyed by the number it
// came from, compared ignoring case: a later reply from the same number replaces the earlier one.
class CApptResponseItem
{
public:
    enum ResponseType : quint8
    {
        NoResponse = 0,
        Cancel = 1,
        Confirm = 2
    };

    CApptResponseItem(); // received now
    virtual ~CApptResponseItem() = default;
    CApptResponseItem(const CApptResponseItem &) = default;
    CApptResponseItem &operator=(const CApptResponseItem &) = default;

    // Sorting puts the newest reply first.
    bool operator<(const CApptResponseItem &other) const { return RcvDate > other.RcvDate; }

    long SenderID = 0; // the UserID of the contact the number belongs to, 0 for none
    QString SenderNumber;
    QDateTime RcvDate;
    quint8 Response = NoResponse;
};
