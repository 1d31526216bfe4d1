#include "genericdentalcontactinfo.h"

#include "dentalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &GenericDentalContactInfoSpec()
{
    static const LayoutSpec definition
        = DentalSpec(k1029Labels,
                     Join({{{"Name"},
                            {"Mobile Number"},
                            {"NRIC"},
                            {"User ID"},
                            Gender(),
                            {"Date of Birth", FieldDate}},
                           PhonesAddressEmail(),
                           VisitAndRecall(),
                           {AvailableForRecall(),
                            {"Race"},
                            {"Nationality"},
                            SmsSubscription(),
                            {"Date Added", FieldDate}},
                           Remarks123()}),
                     ValidationVariant::Decimal, "Please enter a Contact name!");
    return definition;
}

} // namespace

CGenericDentalContactInfo::CGenericDentalContactInfo()
    : CTableContactInfo(GenericDentalContactInfoSpec())
{
}
