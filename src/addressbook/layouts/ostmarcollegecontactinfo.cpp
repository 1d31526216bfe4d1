/*
 * Defines the college-student layout: a field list joined from name, mobile and NRIC, the
 * telephone fields, course, class, personal and address fields, validated the Strict way, and a
 * label set whose only design sits at label type 2.
 */
#include "ostmarcollegecontactinfo.h"

#include "labelsets.h"
#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &OstmarCollegeSpec()
{
    // Built once on first use and kept for the program's life, which the base class relies on
    // because it holds only a reference to the spec.
    static const LayoutSpec definition
        = Label1029Spec(Join({{{"Name"}, {"Mobile Number"}, {"NRIC"}},
                              Telephones(),
                              {Gender(),
                               SmsSubscription(),
                               {"Course"},
                               {"Class"},
                               {"Email"},
                               {"Date of Birth", FieldDate},
                               {"Nationality"},
                               {"Religion", FieldChoice, Religions()}},
                              AddressLines12PostalCode()}),
                        ValidationVariant::Strict);
    return definition;
}

LabelSet OstmarCollegeLabels()
{
    return {nullptr, nullptr, SingaporeLines(9, 10, 11), nullptr};
}

} // namespace

COstmarCollegeContactInfo::COstmarCollegeContactInfo()
    : CTableContactInfo(OstmarCollegeSpec(), OstmarCollegeLabels())
{
}
