/*
 * Builds layout 11's personal-record fields with strict validation and a simple 1029 mailing
 * label. Both are passed to CTableContactInfo when a CHalvernContactInfo is made.
 */
#include "halverncontactinfo.h"

#include "labelsets.h"
#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &HalvernSpec()
{
    // The label takes its title from int column 0 using DrMrMsMdmTitles. Those titles follow the
    // Prefix/Title options Dr, Mr, Ms and Mdm in the same order, so changing that list needs the
    // titles changed too.
    static const LayoutSpec definition
        = Label1029Spec({{"Full Name"},
                         {"Mobile Number"},
                         {"First Name"},
                         {"Last Name"},
                         {"Prefix/Title", FieldChoice, Texts({"Dr", "Mr", "Ms", "Mdm"})},
                         {"Passport/NRIC"},
                         {"Gender", FieldChoice, Texts({"M", "F"})},
                         {"Date Of Birth", FieldDate},
                         {"Home Number"},
                         {"Office Number"},
                         {"Address Line 1"},
                         {"Address Line 2"},
                         {"Address Line 3"},
                         {"Marital Status", FieldChoice, Texts({"S", "M", "D", "E", "W"})},
                         {"Religion"},
                         {"Language Spoken"},
                         {"Email Address"},
                         SmsSubscription()},
                        ValidationVariant::Strict);
    return definition;
}

LabelSet HalvernLabels()
{
    return {nullptr, nullptr,
            Simple1029(70, SideOffset::Fixed1750,
                       {TitledName(0, 0, DrMrMsMdmTitles()), AddressLine({7}),
                        AddressLine({8, 9}, {}, 8)}),
            nullptr};
}

} // namespace

CHalvernContactInfo::CHalvernContactInfo() : CTableContactInfo(HalvernSpec(), HalvernLabels()) {}
