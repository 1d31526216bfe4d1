/*
 * Builds layout 10's dental spec and three label designs, a 1035 card, a small 1012 label and a
 * full 1029 label, and gives them to CTableContactInfo on construction.
 */
#include "krelldentalcontactinfo.h"

#include "dentalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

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

LabelSet KrellDentalLabels()
{
    // Only the race text column is set, so the nationality entries keep whatever CardColumns
    // starts with.
    CardColumns card;
    card.nric = 2;
    card.userID = 3;
    card.gender = 0;
    card.raceText = 8;
    card.office = 5;
    card.home = 4;
    card.address = {6};
    // The 1035 card puts its Sex and Race values at x 1550. The 1012 label reads text columns 0, 2
    // and 3. The full 1029 label starts at x 1750 at position 1. The simple 1029 slot stays empty.
    return {Card1035(card, 1550), Small1012(0, 2, 3), nullptr,
            Full1029(card, SideOffset::Fixed1750)};
}

} // namespace

CKrellDentalContactInfo::CKrellDentalContactInfo()
    : CTableContactInfo(KrellDentalContactInfoSpec(), KrellDentalLabels())
{
}
