#include "ostmarchurchcontactinfo.h"

#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;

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

} // namespace

COstmarChurchContactInfo::COstmarChurchContactInfo() : CTableContactInfo(OstmarChurchSpec()) {}
