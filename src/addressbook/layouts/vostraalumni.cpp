/*
 * Defines the alumni-association layout: membership, card name, three address lines, contact
 * numbers and payment fields. It is validated the Strict way, with one label design at label type
 * 2.
 */
#include "vostraalumni.h"

#include "labelsets.h"
#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &VostraAlumniSpec()
{
    // Built once on first use, because the base class keeps only a reference to it.
    static const LayoutSpec definition
        = Label1029Spec({{"Name"},
                         {"Mobile Number"},
                         {"Membership Number"},
                         {"Title", FieldChoice, Texts({"Dr.", "Mr.", "Ms."})},
                         {"Name as per card"},
                         {"Address Line 1"},
                         {"Address Line 2"},
                         {"Address Line 3"},
                         {"Email Address"},
                         {"Home Number"},
                         {"Office Number"},
                         {"Fascimile"},
                         {"Year of Graduation"},
                         {"Member Type", FieldChoice, Texts({"Honary Member", "L.M.", "O.M."})},
                         {"Payment Details"},
                         {"Amount Paid"},
                         {"Remarks"},
                         SmsSubscription()},
                        ValidationVariant::Strict);
    return definition;
}

LabelSet VostraAlumniLabels()
{
    return {nullptr, nullptr,
            Simple1029(70, SideOffset::Fixed1750,
                       {TitledName(0, 0, DrMrMsTitles()), AddressLine({4}), AddressLine({5}, {}, 5),
                        AddressLine({6}, {}, 6)}),
            nullptr};
}

} // namespace

CVostraAlumni::CVostraAlumni() : CTableContactInfo(VostraAlumniSpec(), VostraAlumniLabels()) {}
