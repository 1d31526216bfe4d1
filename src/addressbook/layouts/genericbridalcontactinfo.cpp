#include "genericbridalcontactinfo.h"

#include "generalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &GenericBridalSpec()
{
    static const LayoutSpec definition
        = GeneralSpec(Join({GeneralHead("NRIC"),
                            {{"Wedding Date", FieldDate}},
                            PhonesAddressEmail(),
                            {{"Race"}, SmsSubscription()},
                            Remarks123()}),
                      ValidationVariant::Strict, "Please enter a Full name!");
    return definition;
}

} // namespace

CGenericBridalContactInfo::CGenericBridalContactInfo() : CTableContactInfo(GenericBridalSpec()) {}
