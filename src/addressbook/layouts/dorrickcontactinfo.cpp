/*
 * Builds layout 8's field list, comma checks and mailing label, and hands both to
 * CTableContactInfo when a CDorrickContactInfo is made. The spec is built once on first use and
 * shared by every instance.
 */
#include "dorrickcontactinfo.h"

#include "labelsets.h"
#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &DorrickSpec()
{
    // Each comma message is keyed by a text-column number. The label below reads the address from
    // columns 4, 5 and 6, the same numbers as the address messages, so the keys and the label
    // columns must move together if text fields are reordered.
    static const LayoutSpec definition
        = Label1029Spec(Join({{{"Name"},
                               {"Mobile Number"},
                               {"Membership Number"},
                               {"Email Address"},
                               SmsSubscription(),
                               Gender(),
                               {"Date Of Birth", FieldDate}},
                              AddressLines12PostalCode(),
                              {FourLineRemarks(1)}}),
                        ValidationVariant::Comma,
                        {{2, "Membership number should not contain comma sign!"},
                         {3, "Email address should not contain comma sign!"},
                         {4, "Address Line 1 should not contain comma sign!"},
                         {5, "Address Line 2 should not contain comma sign!"},
                         {6, "Postal code should not contain comma sign!"},
                         {7, "Remarks should not contain comma sign!"}});
    return definition;
}

LabelSet DorrickLabels()
{
    // Only the simple 1029 slot has a design. It prints the title from int column 1 before the
    // name in text column 0. The second address line and the "Singapore " postal line print only
    // when their own column has text.
    return {nullptr, nullptr,
            Simple1029(70, SideOffset::Fixed1750,
                       {TitledName(1, 0), AddressLine({4}), AddressLine({5}, {}, 5),
                        AddressLine({6}, QStringLiteral("Singapore "), 6)}),
            nullptr};
}

} // namespace

CDorrickContactInfo::CDorrickContactInfo() : CTableContactInfo(DorrickSpec(), DorrickLabels()) {}
