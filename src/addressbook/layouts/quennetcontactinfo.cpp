#include "quennetcontactinfo.h"

#include "generalfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &QuennetSpec()
{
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

} // namespace

CQuennetContactInfo::CQuennetContactInfo() : CTableContactInfo(QuennetSpec()) {}
