#pragma once

#include "addressbook/recipient.h"

#include <QString>
#include <list>

// One date event: an SMS text that goes out once on each matching day, from a preferred time of
// day on. The three LastSent fields hold the local date it last went out; all 0 means never.
class CEventItem
{
public:
    enum Status : quint8
    {
        Active = 0,
        Suspended = 1
    };
    enum TimingType : quint8
    {
        SpecificDate = 0,
        AddressBookDate = 1
    };
    enum PeriodType : quint8
    {
        Annually = 0,
        Monthly = 1
    };
    enum RecipientChoice : quint8
    {
        EveryoneInAddressBook = 0,
        SelectedRecipients = 1
    };

    CEventItem() = default;
    virtual ~CEventItem() = default;
    CEventItem(const CEventItem &) = default;
    CEventItem &operator=(const CEventItem &) = default;

    int EventID = 0;
    QString EventName;
    QString EventMessage;
    quint8 EventStatus = Active;
    quint8 EventTimingType = SpecificDate;
    quint8 Period = Annually;
    quint8 PreferredHour = 0;
    quint8 PreferredMinute = 0;
    quint8 SpecificMonth = 1;
    quint8 SpecificDay = 1;
    QString AddrBkFieldIndex; // the contact date field's name in the layout in use
    quint8 LastSentDay = 0;
    quint8 LastSentMonth = 0;
    int LastSentYr = 0;
    quint8 RecipientType = EveryoneInAddressBook;
    quint8 DCS = 0;
    QString SenderID;
    std::list<CRecipient> recipients;
};
