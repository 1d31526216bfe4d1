/*
 * Defines the business-contact layout: name, mobile, gender, birth date, subscription, country,
 * company, designation, email and remarks. It has comma checks on five text columns and no label
 * set, so no label type prints.
 */
#include "torvanecontactinfo.h"

#include "membershipfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

const LayoutSpec &TorvaneSpec()
{
    // By their messages, columns 2 to 6 are Country, Company, Designation, Email and Remarks; the
    // gender, date and subscription fields are not counted as text columns.
    static const LayoutSpec definition = Label1035Spec({{"Name"},
                                                  {"Mobile Number"},
                                                  Gender(),
                                                  {"Date of Birth", FieldDate},
                                                  SmsSubscription(),
                                                  {"Country"},
                                                  {"Company"},
                                                  {"Designation"},
                                                  {"Email"},
                                                  FourLineRemarks(0)},
                                                 {{2, "Country should not contain comma sign!"},
                                                  {3, "Company should not contain comma sign!"},
                                                  {4, "Designation should not contain comma sign!"},
                                                  {5, "Email should not contain comma sign!"},
                                                  {6, "Remarks should not contain comma sign!"}});
    return definition;
}

} // namespace

CTorvaneContactInfo::CTorvaneContactInfo() : CTableContactInfo(TorvaneSpec()) {}
