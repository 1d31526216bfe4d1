#include "genericcontactinfo.h"

CGenericContactInfo::CGenericContactInfo()
{
    SetLabelFlags(0, 0, 1, 0);
}

int CGenericContactInfo::Init()
{
    DeclareFields({
        {"Name"},
        {"Mobile Number"},
        {"NRIC"},
        {"User ID"},
        {"Gender", FieldChoice, {QStringLiteral("Male"), QStringLiteral("Female")}},
        {"Date Of Birth", FieldDate},
        {"Telephone (Home)"},
        {"Telephone (Office)"},
        {"Address"},
        {"Email"},
        {"Race"},
        {"SMS Subscription", FieldChoice, {QStringLiteral("YES"), QStringLiteral("NO")}},
        {"Remarks 1"},
        {"Remarks 2"},
        {"Remarks 3"},
    });
    return CContactInfo::Init();
}

int CGenericContactInfo::Validate(CUser &contact, QString &error) const
{
    if (contact.ContactInfoStr[0].isEmpty()) {
        error = QStringLiteral("Please enter a Contact name!");
        return 0;
    }
    if (contact.ContactInfoStr[1].isEmpty())
        return 1;
    return CheckMobileStrictly(contact.ContactInfoStr[1], error) ? 1 : 0;
}
