/*
 * Builds layout 17's spec from the 2012 dental head and Remarks 1 to 5 with Decimal validation.
 * Its labels are the shared 2012 dental set: the simple 1029 label and the 1029 record card.
 */
#include "newdentalcontactinfo.h"

#include "dentalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &NewDentalContactInfoSpec()
{
    static const LayoutSpec definition
        = DentalSpec(k1029Labels, Join({Dental2012Head(), Remarks12345()}),
                     ValidationVariant::Decimal, "Please enter a Full name!");
    return definition;
}

LabelSet NewDentalLabels()
{
    return Dental2012LabelSet();
}

} // namespace

CNewDentalContactInfo::CNewDentalContactInfo()
    : CTableContactInfo(NewDentalContactInfoSpec(), NewDentalLabels())
{
}
