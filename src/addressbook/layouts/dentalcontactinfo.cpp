#include "dentalcontactinfo.h"

#include "dentalfields.h"
#include "nationalities.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &DentalContactInfoSpec()
{
    static const LayoutSpec definition = DentalSpec(
        kAllLabels,
        Join({{{"Name"}, {"Mobile Number"}, {"Telephone (Home)"}, {"NRIC"}, {"User ID"}},
              {SmsSubscription(), Gender(), {"Date of Birth", FieldDate}},
              {{"Address"}, {"Telephone (Office)"}},
              {{"Race", FieldChoice, Races()}, {"Nationality", FieldChoice, NationalityChoices()}},
              VisitAndRecall()}),
        ValidationVariant::Strict, "Please enter a Contact name!");
    return definition;
}

} // namespace

CDentalContactInfo::CDentalContactInfo() : CTableContactInfo(DentalContactInfoSpec()) {}
