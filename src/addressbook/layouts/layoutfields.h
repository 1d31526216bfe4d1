#pragma once

#include "addressbook/contactinfo.h"

#include <initializer_list>
#include <vector>

// Choice lists and runs of fields that several layouts declare alike. The order of a choice list
// is stored data (the index is what a contact keeps), so each list exists once.
namespace vexa::addressbook::layoutfields {

using Field = CContactInfo::FieldSpec;
using Fields = std::vector<Field>;

inline Fields Join(std::initializer_list<Fields> parts)
{
    Fields joined;
    for (const Fields &part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

inline QStringList Texts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QLatin1String(text);
    return list;
}

inline QStringList YesNoUpper()
{
    return {QStringLiteral("YES"), QStringLiteral("NO")};
}
inline QStringList YesNo()
{
    return {QStringLiteral("Yes"), QStringLiteral("No")};
}
inline QStringList MaleFemale()
{
    return {QStringLiteral("Male"), QStringLiteral("Female")};
}
inline QStringList Races()
{
    return Texts({"Chinese", "Indian", "Malay", "Eurasian", "Others"});
}
inline QStringList Religions()
{
    return Texts({"Buddhist", "Christian", "Jewish", "Muslim", "Hindu", "Taoism", "Nil", "Others"});
}

inline Field SmsSubscription()
{
    return {"SMS Subscription", FieldChoice, YesNoUpper()};
}
inline Field Gender()
{
    return {"Gender", FieldChoice, MaleFemale()};
}
inline Field AvailableForRecall()
{
    return {"Available for Recall", FieldChoice, YesNo()};
}

inline Fields FullNameMobile()
{
    return {{"Full Name"}, {"Mobile Number"}, {"First Name"}, {"Last Name"}};
}
inline Fields Telephones()
{
    return {{"Telephone (Home)"}, {"Telephone (Office)"}};
}
inline Fields PhonesAddressEmail()
{
    return Join({Telephones(), {{"Address"}, {"Email"}}});
}
// The first eight fields of the general layouts; only the identity number's caption differs.
inline Fields GeneralHead(const char *identityField)
{
    return Join(
        {FullNameMobile(), {{identityField}, {"User ID"}, Gender(), {"Date Of Birth", FieldDate}}});
}
inline Fields AddressLines12PostalCode()
{
    return {{"Address Line 1"}, {"Address Line 2"}, {"Postal Code"}};
}
// Address, suburb and postcode with the phones and e-mail around them.
inline Fields SuburbAddress()
{
    return Join({Telephones(), {{"Address"}, {"Suburb"}, {"Postcode"}, {"Email"}}});
}
// Layouts 14 and 15 begin alike up to the date of birth, whose caption differs.
inline Fields AustHead(const char *dateOfBirthField)
{
    return {{"Full Name"},
            {"Mobile Number"},
            {"First Name"},
            {"Family Name"},
            {"User ID"},
            Gender(),
            {dateOfBirthField, FieldDate}};
}
inline Fields Remarks123()
{
    return {{"Remarks 1"}, {"Remarks 2"}, {"Remarks 3"}};
}
// Remarks 1 to 3 as text, Remarks 4 and 5 as dates.
inline Fields Remarks12345()
{
    return Join({Remarks123(), {{"Remarks 4", FieldDate}, {"Remarks 5", FieldDate}}});
}
// The loyalty fields the engine's referral awards and "Date Added" stamp look up by name.
inline Fields MembershipAndReferral()
{
    return {{"Membership Points"}, {"Amount Spent"},          {"Referrer Mobile"},
            {"Referrer ID"},       {"Date Added", FieldDate}, {"Expiration Date", FieldDate}};
}

} // namespace vexa::addressbook::layoutfields
