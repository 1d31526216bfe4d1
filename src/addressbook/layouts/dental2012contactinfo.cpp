#include "dental2012contactinfo.h"

#include "dentalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &Dental2012ContactInfoSpec()
{
    static const LayoutSpec definition
        = DentalSpec(k1029Labels, Join({Dental2012Head(), MembershipAndReferral(), Remarks12345()}),
                     ValidationVariant::Full, "Please enter a Full name!");
    return definition;
}

} // namespace

CDental2012ContactInfo::CDental2012ContactInfo() : CTableContactInfo(Dental2012ContactInfoSpec()) {}
