#include "ostmarchurchcontactinfo.h"

#include "labelsets.h"
#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;
using namespace vexa::addressbook::labels;

namespace {

const LayoutSpec &OstmarChurchSpec()
{
    static const LayoutSpec definition = Label1029Spec(
        Join({{{"Name"}, {"Mobile Number"}},
              Telephones(),
              {{"Email"},
               Gender(),
               SmsSubscription(),
               {"Date of Birth", FieldDate},
               {"Marital Status", FieldChoice, Texts({"Single", "Married", "Divorced"})},
               {"Nationality"}},
              AddressLines12PostalCode()}),
        ValidationVariant::Strict);
    return definition;
}

LabelSet OstmarChurchLabels()
{
    return {nullptr, nullptr, SingaporeLines(6, 7, 8), nullptr};
}

} // namespace

COstmarChurchContactInfo::COstmarChurchContactInfo()
    : CTableContactInfo(OstmarChurchSpec(), OstmarChurchLabels())
{
}
