#include "vostraalumni.h"

#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &VostraAlumniSpec()
{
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

} // namespace

CVostraAlumni::CVostraAlumni() : CTableContactInfo(VostraAlumniSpec()) {}
