/*
 * Builds layout 15 from its field table and its two 1029 label printers, and hands both to the
 * table layout's constructor.
 */
#include "austdentalcontactinfo.h"

#include "dentalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &AustDentalContactInfoSpec()
{
    // Built once, on the first call. k1029Labels turns on only the two 1029 label flags, matching
    // the two printers set below.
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

LabelSet AustDentalLabels()
{
    LabelSet set;
    // Text columns 7, 8 and 9 are the address in both the simple and the full 1029 label.
    set[Label1029Simple] = Simple1029Wrapped(0, 0, {7, 8, 9});
    CardColumns card;
    card.userID = 4;
    card.gender = 0;
    card.office = 6;
    card.home = 5;
    card.address = {7, 8, 9};
    set[Label1029Full] = Full1029(card, SideOffset::Setting);
    return set;
}

} // namespace

CAustDentalContactInfo::CAustDentalContactInfo()
    : CTableContactInfo(AustDentalContactInfoSpec(), AustDentalLabels())
{
}
