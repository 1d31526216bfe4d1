#pragma once

#include <QtGlobal>

// A reference to a message recipient: a contact group or one contact.
class CRecipient
{
public:
    enum Type : quint8
    {
        Group = 0,
        Contact = 1
    };

    CRecipient() = default;
    CRecipient(quint8 type, long id) : RecipientType(type), RecipientID(id) {}
    virtual ~CRecipient() = default;
    CRecipient(const CRecipient &) = default;
    CRecipient &operator=(const CRecipient &) = default;
    bool operator==(const CRecipient &other) const
    {
        return RecipientType == other.RecipientType && RecipientID == other.RecipientID;
    }

    quint8 RecipientType = Contact;
    long RecipientID = 0;
};
