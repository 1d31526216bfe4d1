#include "newdentalcontactinfo.h"

#include "dentalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &NewDentalContactInfoSpec()
{
    static const LayoutSpec definition
        = DentalSpec(k1029Labels, Join({Dental2012Head(), Remarks12345()}),
                     ValidationVariant::Decimal, "Please enter a Full name!");
    return definition;
}

} // namespace

CNewDentalContactInfo::CNewDentalContactInfo() : CTableContactInfo(NewDentalContactInfoSpec()) {}
