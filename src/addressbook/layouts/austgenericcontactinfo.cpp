/*
 * Builds layout 14 from the general field table and a single label printer.
 */
#include "austgenericcontactinfo.h"

#include "generalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &AustGenericSpec()
{
    static const LayoutSpec definition = GeneralSpec(
        Join({AustHead("Date Of Birth"), SuburbAddress(), {SmsSubscription()}, Remarks123()}),
        ValidationVariant::FirstName, "Please enter a Full Name!");
    return definition;
}

LabelSet AustGenericLabels()
{
    // Only the third slot, the simple 1029 label, gets a printer; the other slots stay null.
    return {nullptr, nullptr, Simple1029Wrapped(0, 0, {7, 8, 9}), nullptr};
}

} // namespace

CAustGenericContactInfo::CAustGenericContactInfo()
    : CTableContactInfo(AustGenericSpec(), AustGenericLabels())
{
}
