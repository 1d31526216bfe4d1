/*
 * Builds layout 16's spec with Full validation and the shared general label set. Counting text
 * fields only, Address is text column 8, coming after six text fields in the head and the two
 * telephones, because Gender and the birth date are columns of other kinds.
 */
#include "newgenericcontactinfo.h"

#include "generalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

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

LabelSet NewGenericLabels()
{
    return GeneralLabelSet();
}

} // namespace

CNewGenericContactInfo::CNewGenericContactInfo()
    : CTableContactInfo(NewGenericSpec(), NewGenericLabels())
{
}
