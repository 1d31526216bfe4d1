#include "generic2012contactinfo.h"

CGeneric2012ContactInfo::CGeneric2012ContactInfo()
{
    SetLabelFlags(0, 0, 1, 0);
}

int CGeneric2012ContactInfo::Init()
{
    DeclareFields({
        {"Full Name"},
        {"Mobile Number"},
        {"First Name"},
        {"Last Name"},
        {"NRIC or Passport Num"},
        {"User ID"},
        {"Gender", FieldChoice, {QStringLiteral("Male"), QStringLiteral("Female")}},
        {"Date Of Birth", FieldDate},
        {"Telephone (Home)"},
        {"Telephone (Office)"},
        {"Address"},
        {"Email"},
        {"Fax Number"},
        {"Race"},
        {"SMS Subscription", FieldChoice, {QStringLiteral("YES"), QStringLiteral("NO")}},
        {"Membership Points"},
        {"Amount Spent"},
        {"Referrer Mobile"},
        {"Referrer ID"},
        {"Date Added", FieldDate},
        {"Expiration Date", FieldDate},
        {"Company"},
        {"Job Title"},
        {"Facebook Profile"},
        {"Remarks 1"},
        {"Remarks 2"},
        {"Remarks 3"},
        {"Remarks 4", FieldDate},
        {"Remarks 5", FieldDate},
    });
    return CContactInfo::Init();
}

int CGeneric2012ContactInfo::Validate(CUser &contact, QString &error) const
{
    if (contact.ContactInfoStr[0].isEmpty()) {
        error = QStringLiteral("Please enter a full name!");
        return 0;
    }
    CutTrailingPointZero(contact);
    if (!contact.ContactInfoStr[1].isEmpty())
        CleanMobileLeniently(contact.ContactInfoStr[1]);
    return 1;
}
