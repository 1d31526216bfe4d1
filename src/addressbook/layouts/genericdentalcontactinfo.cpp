/*
 * Builds layout 12's dental spec and its two 1029 label designs, and passes both to
 * CTableContactInfo on construction. The spec is a function-local static shared by all instances.
 */
#include "genericdentalcontactinfo.h"

#include "dentalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &GenericDentalContactInfoSpec()
{
    // The labels below point into this order by column number: NRIC and User ID are the third and
    // fourth text fields, hence 2 and 3.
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

LabelSet GenericDentalLabels()
{
    // Race and nationality both have text columns, 8 and 9, so Full1029 prints separate Race and
    // Nat rows. The address is the single text column 6.
    CardColumns card;
    card.nric = 2;
    card.userID = 3;
    card.gender = 0;
    card.raceText = 8;
    card.natText = 9;
    card.office = 5;
    card.home = 4;
    card.address = {6};
    // Only the simple and full 1029 slots are filled. Both use SideOffset::Setting, so at position
    // 1 they start at layout.Label1029XPos.
    return {nullptr, nullptr, Simple1029Wrapped(0, 0, {6}), Full1029(card, SideOffset::Setting)};
}

} // namespace

CGenericDentalContactInfo::CGenericDentalContactInfo()
    : CTableContactInfo(GenericDentalContactInfoSpec(), GenericDentalLabels())
{
}
