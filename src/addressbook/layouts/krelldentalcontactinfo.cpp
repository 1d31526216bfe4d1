#include "krelldentalcontactinfo.h"

#include "dentalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &KrellDentalContactInfoSpec()
{
    static const LayoutSpec definition = DentalSpec(
        kAllLabels,
        Join({{{"Name"}, {"Mobile Number"}, {"NRIC"}, {"User ID"}},
              {{"Gender", FieldChoice, {QStringLiteral("M"), QStringLiteral("F")}},
               {"Date of Birth", FieldDate}},
              Telephones(),
              {{"Address"}, {"Email"}, {"Race/Nat"}, {"Company"}, {"Occupation"}, {"Remarks"}},
              VisitAndRecall(),
              {SmsSubscription()}}),
        ValidationVariant::Strict, "Please enter a Contact name!");
    return definition;
}

} // namespace

CKrellDentalContactInfo::CKrellDentalContactInfo() : CTableContactInfo(KrellDentalContactInfoSpec())
{
}
