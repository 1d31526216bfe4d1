#include "austdentalcontactinfo.h"

#include "dentalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &AustDentalContactInfoSpec()
{
    static const LayoutSpec definition
        = DentalSpec(k1029Labels,
                     Join({AustHead("Date of Birth"),
                           SuburbAddress(),
                           VisitAndRecall(),
                           {AvailableForRecall(), SmsSubscription()},
                           Remarks123()}),
                     ValidationVariant::FirstName, "Please enter a Full Name!");
    return definition;
}

} // namespace

CAustDentalContactInfo::CAustDentalContactInfo() : CTableContactInfo(AustDentalContactInfoSpec()) {}
