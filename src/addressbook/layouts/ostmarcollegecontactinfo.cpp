#include "ostmarcollegecontactinfo.h"

#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &OstmarCollegeSpec()
{
    static const LayoutSpec definition = Label1029Spec(Join({{{"Name"}, {"Mobile Number"}, {"NRIC"}},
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

} // namespace

COstmarCollegeContactInfo::COstmarCollegeContactInfo() : CTableContactInfo(OstmarCollegeSpec()) {}
