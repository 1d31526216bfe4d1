/*
 * Defines the bridal studio's customer layout: one flat field list validated the Full way, and a
 * label set whose single design, at label type 2, prints the titled name over two address lines
 * and the postal code.
 */
#include "quennetcontactinfo.h"

#include "generalfields.h"
#include "labelsets.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &QuennetSpec()
{
    // A blank name is refused with this spec's own message; any other contact passes unless its
    // mobile, once cleaned leniently, names no subscriber.
    static const LayoutSpec definition
        = GeneralSpec(Join({{{"Name"},
                             {"Mobile Number"},
                             {"First Name"},
                             {"Last Name"},
                             Gender(),
                             {"Invoice Number"},
                             {"Invoice Date", FieldDate},
                             {"Date of Birth", FieldDate},
                             {"Wedding Date", FieldDate},
                             {"Residential Number"},
                             {"Office Number"},
                             {"Address Line 1", FieldText, {}, 1, 0},
                             {"Address Line 2", FieldText, {}, 1, 0},
                             {"Postal Code", FieldText, {}, 1, 0},
                             {"Email"},
                             {"Studio Package"},
                             {"Wedding Package"},
                             {"Beauty Package"},
                             {"Race", FieldChoice, Races()},
                             {"Religion", FieldChoice, Religions()},
                             {"Occupation", FieldText, {}, 1, 0},
                             SmsSubscription(),
                             {"Remarks 1", FieldText, {}, 1, 0},
                             {"Remarks 2", FieldText, {}, 1, 0},
                             {"Remarks 3", FieldText, {}, 1, 0}}}),
                      ValidationVariant::Full, "Please enter a Full name!");
    return definition;
}

LabelSet QuennetLabels()
{
    // Only the third entry, label type 2, holds a design, and PrintLabel prints nothing for the
    // others. Counting text columns, 7 and 8 are the two address lines and 9 is the postal code,
    // printed after the text "Singapore ".
    return {nullptr, nullptr,
            Simple1029(90, SideOffset::Setting,
                       {TitledName(0, 0), AddressLine({7}), AddressLine({8}, {}, 8),
                        AddressLine({9}, QStringLiteral("Singapore "))}),
            nullptr};
}

} // namespace

CQuennetContactInfo::CQuennetContactInfo() : CTableContactInfo(QuennetSpec(), QuennetLabels()) {}
