#include "newgenericcontactinfo.h"

#include "generalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &NewGenericSpec()
{
    static const LayoutSpec definition
        = GeneralSpec(Join({GeneralHead("NRIC or Passport Num"),
                            PhonesAddressEmail(),
                            {{"Race"}, SmsSubscription()},
                            Remarks12345(),
                            {{"Fax Number"}}}),
                      ValidationVariant::Full, "Please enter a full name!");
    return definition;
}

} // namespace

CNewGenericContactInfo::CNewGenericContactInfo() : CTableContactInfo(NewGenericSpec()) {}
