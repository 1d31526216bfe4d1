/*
 * Defines the property-agent layout from the general building blocks. It has a head with an NRIC
 * or passport field, phones, address and email, career and housing dates, remarks and referral
 * fields. Contacts are validated the Full way with this layout's own empty-name message, and
 * labels print from the general label set.
 */
#include "propertyagentcontactinfo.h"

#include "generalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &PropertyAgentSpec()
{
    // Under the Full variant, Validate drops a trailing ".0" from the text columns and cleans the
    // mobile leniently. It then refuses only a mobile that names no subscriber, so the strict
    // digits-and-plus check is never reached.
    static const LayoutSpec definition
        = GeneralSpec(Join({GeneralHead("NRIC/Passport No"),
                            PhonesAddressEmail(),
                            {{"Race"},
                             {"Status"},
                             {"Designation"},
                             {"Date Joined", FieldDate},
                             {"Date Resigned", FieldDate},
                             {"Team Manager"},
                             {"Team Leader"},
                             {"Wedding Anniversary", FieldDate},
                             {"HDB First Appt", FieldDate},
                             {"HDB Completion", FieldDate},
                             {"Expected TOP", FieldDate},
                             {"PTE Completion", FieldDate},
                             {"Loan Date", FieldDate},
                             {"Loan Amount"},
                             {"Tie Down Expiry", FieldDate},
                             {"SMS Quota"},
                             SmsSubscription()},
                            Remarks123(),
                            {{"Membership Points"},
                             {"Referrer Mobile"},
                             {"Referrer ID"},
                             {"Date Added", FieldDate}}}),
                      ValidationVariant::Full, "Please enter a full name!");
    return definition;
}

LabelSet PropertyAgentLabels()
{
    return GeneralLabelSet();
}

} // namespace

CPropertyAgentContactInfo::CPropertyAgentContactInfo()
    : CTableContactInfo(PropertyAgentSpec(), PropertyAgentLabels())
{
}
