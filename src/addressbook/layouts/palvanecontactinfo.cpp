/*
 * Defines the beauty-spa client layout as a spec built once: seventeen fields, some of them
 * choices from fixed lists, and eight comma checks that refuse a contact whose listed text column
 * holds a comma. No label set is passed, so every entry is empty and PrintLabel prints nothing for
 * any label type.
 */
#include "palvanecontactinfo.h"

#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

// The outlets of the spa that uses this layout; a contact stores the outlet's index.
QStringList Outlets()
{
    return Texts({"Orchard", "Tampines", "Jurong East", "Woodlands"});
}

const LayoutSpec &PalvaneSpec()
{
    // The comma checks count text columns, not fields: by their messages column 2 is Address and 4
    // is Email, so the gender, date and choice fields in between take no column number. Name and
    // mobile are columns 0 and 1 and have no entry in this list.
    static const LayoutSpec definition
        = Label1035Spec({{"Name"},
                         {"Mobile Number"},
                         Gender(),
                         {"Address", FieldText, {}, 2, 1},
                         {"Postal Code"},
                         {"Date of Birth", FieldDate},
                         {"Email"},
                         {"Telephone (Home)"},
                         {"Telephone (Office)"},
                         SmsSubscription(),
                         {"Profession", FieldChoice, Texts({"Self Employed", "PMEBs", "Others"})},
                         {"Field of work", FieldChoice,
                          Texts({"Banking", "PR & Marketing", "Media", "Manufacturing",
                                 "Retail & Service", "Beauty & Spa", "Others"})},
                         {"Type of service", FieldChoice,
                          Texts({"Nails", "Beauty", "Sliming", "Products", "School"})},
                         {"Outlet", FieldChoice, Outlets()},
                         {"Note 1"},
                         {"Note 2"},
                         {"Note 3"}},
                        {{2, "Address should not contain comma sign!"},
                         {3, "Postal Code should not contain comma sign!"},
                         {4, "Email should not contain comma sign!"},
                         {5, "Telephone (Home) should not contain comma sign!"},
                         {6, "Telephone (Office) should not contain comma sign!"},
                         {7, "Note 1 should not contain comma sign!"},
                         {8, "Note 2 should not contain comma sign!"},
                         {9, "Note 3 should not contain comma sign!"}});
    return definition;
}

} // namespace

CPalvaneContactInfo::CPalvaneContactInfo() : CTableContactInfo(PalvaneSpec()) {}
