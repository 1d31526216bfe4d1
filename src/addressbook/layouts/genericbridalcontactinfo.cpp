/*
 * Builds layout 13 through GeneralSpec with strict validation, once on first use. The constructor
 * pairs it with the general label set.
 */
#include "genericbridalcontactinfo.h"

#include "generalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &GenericBridalSpec()
{
    // The wedding date is placed between the general head and the phones, address and email group.
    static const LayoutSpec definition
        = GeneralSpec(Join({GeneralHead("NRIC"),
                            {{"Wedding Date", FieldDate}},
                            PhonesAddressEmail(),
                            {{"Race"}, SmsSubscription()},
                            Remarks123()}),
                      ValidationVariant::Strict, "Please enter a Full name!");
    return definition;
}

LabelSet GenericBridalLabels()
{
    return GeneralLabelSet();
}

} // namespace

CGenericBridalContactInfo::CGenericBridalContactInfo()
    : CTableContactInfo(GenericBridalSpec(), GenericBridalLabels())
{
}
