/*
 * Builds layout 1 and its label printers for the 1035 card, the 1012 label and the full 1029
 * label.
 */
#include "dentalcontactinfo.h"

#include "dentalfields.h"
#include "labelsets.h"
#include "nationalities.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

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

LabelSet DentalLabels()
{
    // Each field takes the next column of its kind in list order, so the text columns start Name
    // 0, Mobile Number 1, Telephone (Home) 2, NRIC 3 and User ID 4, which matches the nric and
    // userID numbers here.
    CardColumns card;
    card.nric = 3;
    card.userID = 4;
    card.gender = 1;
    card.raceChoice = 2;
    card.natChoice = 3;
    card.office = 6;
    card.home = 2;
    card.address = {5};
    // The slots line up with kAllLabels: the simple 1029 slot is null because its flag is off.
    return {Card1035(card, 1400), Small1012(0, 3, 4), nullptr,
            Full1029(card, SideOffset::Fixed1750)};
}

} // namespace

CDentalContactInfo::CDentalContactInfo()
    : CTableContactInfo(DentalContactInfoSpec(), DentalLabels())
{
}
