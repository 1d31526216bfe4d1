#include "generic2012contactinfo.h"

#include "layoutfields.h"

using namespace vexa::addressbook::layoutfields;

CGeneric2012ContactInfo::CGeneric2012ContactInfo()
{
    SetLabelFlags(0, 0, 1, 0);
}

int CGeneric2012ContactInfo::Init()
{
    DeclareFields(Join({GeneralHead("NRIC or Passport Num"),
                        PhonesAddressEmail(),
                        {{"Fax Number"}, {"Race"}, SmsSubscription()},
                        MembershipAndReferral(),
                        {{"Company"}, {"Job Title"}, {"Facebook Profile"}},
                        Remarks12345()}));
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
