/*
 * Defines the layout for owners of property units: name, mobile, block, unit, postal code and
 * development, a yes/no contactable choice and remarks. It has comma checks and no label set, so
 * no label type prints.
 */
#include "propertycontactinfo.h"

#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &PropertySpec()
{
    // The checks name text columns 2 to 6, which by their messages run from Block Number to
    // Remarks; the subscription, gender and choice fields take no column.
    static const LayoutSpec definition
        = Label1035Spec({{"Name"},
                         {"Mobile Number"},
                         SmsSubscription(),
                         Gender(),
                         {"Block Number"},
                         {"Unit Number"},
                         {"Postal Code", FieldText, {}, 1, 0},
                         {"Development", FieldText, {}, 1, 0},
                         {"Contactable", FieldChoice, YesNo()},
                         FourLineRemarks(0)},
                        {{2, "Block number should not contain comma sign!"},
                         {3, "Unit number should not contain comma sign!"},
                         {4, "Postal code should not contain comma sign!"},
                         {5, "Development should not contain comma sign!"},
                         {6, "Remarks should not contain comma sign!"}});
    return definition;
}

} // namespace

CPropertyContactInfo::CPropertyContactInfo() : CTableContactInfo(PropertySpec()) {}
