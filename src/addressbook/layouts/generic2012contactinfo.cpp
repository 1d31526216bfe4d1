/*
 * Builds layout 20's spec once, with the same four leading numbers the general specs use. When a
 * CGeneric2012ContactInfo is constructed, the spec is paired with the general label set.
 */
#include "generic2012contactinfo.h"

#include "labelsets.h"
#include "layoutfields.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &Generic2012Spec()
{
    // Fax, race and SMS sit between the address group and the membership and referral fields.
    // Company, job title and a profile field come next, and the five remarks close the list.
    static const LayoutSpec definition = {0,
                                          0,
                                          1,
                                          0,
                                          Join({GeneralHead("NRIC or Passport Num"),
                                                PhonesAddressEmail(),
                                                {{"Fax Number"}, {"Race"}, SmsSubscription()},
                                                MembershipAndReferral(),
                                                {{"Company"}, {"Job Title"}, {"Facebook Profile"}},
                                                Remarks12345()}),
                                          ValidationVariant::Full,
                                          "Please enter a full name!"};
    return definition;
}

LabelSet Generic2012Labels()
{
    return GeneralLabelSet();
}

} // namespace

CGeneric2012ContactInfo::CGeneric2012ContactInfo()
    : CTableContactInfo(Generic2012Spec(), Generic2012Labels())
{
}
