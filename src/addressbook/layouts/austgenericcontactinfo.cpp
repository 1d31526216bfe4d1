#include "austgenericcontactinfo.h"

#include "generalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &AustGenericSpec()
{
    static const LayoutSpec spec = GeneralSpec(
        Join({AustHead("Date Of Birth"), SuburbAddress(), {SmsSubscription()}, Remarks123()}),
        ValidationVariant::FirstName, "Please enter a Full Name!");
    return spec;
}

} // namespace

CAustGenericContactInfo::CAustGenericContactInfo() : CTableContactInfo(AustGenericSpec()) {}
