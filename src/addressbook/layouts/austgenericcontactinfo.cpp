#include "austgenericcontactinfo.h"

#include "generalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &AustGenericSpec()
{
    static const LayoutSpec definition = GeneralSpec(
        Join({AustHead("Date Of Birth"), SuburbAddress(), {SmsSubscription()}, Remarks123()}),
        ValidationVariant::FirstName, "Please enter a Full Name!");
    return definition;
}

} // namespace

CAustGenericContactInfo::CAustGenericContactInfo() : CTableContactInfo(AustGenericSpec()) {}
