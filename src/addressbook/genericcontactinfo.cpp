/*
 * Builds the default layout from one fixed field table. It sets a date of birth, fields from
 * shared helpers, Strict validation and the message shown when the name is missing.
 */
#include "genericcontactinfo.h"

#include "layouts/layoutfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &GenericSpec()
{
    // Built once, on the first call. The four leading numbers are the label flags, and only the
    // third is on. Each field takes the next column of its kind in list order, so Name is text
    // column 0 and Mobile Number is text column 1.
    static const LayoutSpec definition = {0,
                                    0,
                                    1,
                                    0,
                                    Join({{{"Name"},
                                           {"Mobile Number"},
                                           {"NRIC"},
                                           {"User ID"},
                                           Gender(),
                                           {"Date Of Birth", FieldDate}},
                                          PhonesAddressEmail(),
                                          {{"Race"}, SmsSubscription()},
                                          Remarks123()}),
                                    ValidationVariant::Strict,
                                    "Please enter a Contact name!"};
    return definition;
}

} // namespace

CGenericContactInfo::CGenericContactInfo() : CTableContactInfo(GenericSpec()) {}
