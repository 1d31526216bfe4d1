#pragma once

#include "labeldesign.h"

// Label sets several layouts print alike; columns 0-based.
namespace vexa::addressbook::labels {

// Layouts 13, 16, 18, 19, 20: the simple 1029 label with the gender title, the full name and
// the wrapped "Address" (text column 9).
inline LabelSet GeneralLabelSet()
{
    return {nullptr, nullptr, Simple1029Wrapped(0, 0, {8}), nullptr};
}

// Layouts 17 and 21: that label and the 1029 record card.
inline LabelSet Dental2012LabelSet()
{
    CardColumns card;
    card.nric = 4;
    card.userID = 5;
    card.gender = 0;
    card.raceText = 10;
    card.natText = 11;
    card.office = 7;
    card.home = 6;
    card.address = {8};
    return {nullptr, nullptr, Simple1029Wrapped(0, 0, {8}), Full1029(card, SideOffset::Setting)};
}

// Layouts 5 and 6: three address lines always, the last one "Singapore " and the postal code.
inline std::shared_ptr<const LabelDesign> SingaporeLines(int line1, int line2, int postalCode)
{
    return Simple1029(90, SideOffset::Setting,
                      {TitledName(0, 0), AddressLine({line1}), AddressLine({line2}),
                       AddressLine({postalCode}, QStringLiteral("Singapore "))});
}

} // namespace vexa::addressbook::labels
