#include "ostmarchurchcontactinfo.h"

#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &OstmarChurchSpec()
{
    static const LayoutSpec spec = Label1029Spec(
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
    return spec;
}

} // namespace

COstmarChurchContactInfo::COstmarChurchContactInfo() : CTableContactInfo(OstmarChurchSpec()) {}
