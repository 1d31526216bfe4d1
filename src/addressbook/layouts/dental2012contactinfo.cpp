/*
 * Builds layout 21 from the dental spec: the 2012 head, the membership and referral fields and
 * five remarks, with Full validation and its label set.
 */
#include "dental2012contactinfo.h"

#include "dentalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &Dental2012ContactInfoSpec()
{
    // Built once, on the first call, and kept for the rest of the program's life.
    static const LayoutSpec definition
        = DentalSpec(k1029Labels, Join({Dental2012Head(), MembershipAndReferral(), Remarks12345()}),
                     ValidationVariant::Full, "Please enter a Full name!");
    return definition;
}

LabelSet Dental2012Labels()
{
    return Dental2012LabelSet();
}

} // namespace

CDental2012ContactInfo::CDental2012ContactInfo()
    : CTableContactInfo(Dental2012ContactInfoSpec(), Dental2012Labels())
{
}
