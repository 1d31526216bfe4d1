/*
 * Defines the field lists and validation of six general-purpose layouts and gives each layout
 * class its spec. Each spec function builds its LayoutSpec once, as a function-local static, and
 * returns a reference, so every instance of a class shares one definition. Field groups are handed
 * to Join in the order the layout lists them. Unlike the single-layout files, the constructors
 * here pass only the spec and no label set.
 */
#include "generallayouts.h"

#include "layoutfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

// Every general-purpose layout prints the simple 1029 label only.
LayoutSpec Spec(Fields fields, ValidationVariant variant, const char *nameMessage)
{
    // The field list is moved into the spec, so the temporary that Join returns is not copied.
    // Every spec in this file gets the same four leading numbers.
    return {0, 0, 1, 0, std::move(fields), variant, nameMessage};
}

const LayoutSpec &QuennetSpec()
{
    // Every field is written out in one group instead of using the shared group helpers. The order
    // is exactly as listed: names, invoice, dates, phones and address, the three packages, race
    // and religion as choice lists, then SMS and three remarks.
    static const LayoutSpec spec = Spec(Join({{{"Name"},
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
    return spec;
}

const LayoutSpec &GenericBridalSpec()
{
    // The wedding date sits right after the general head, before the phones, address and email
    // group. This is the only spec in this file with Strict validation.
    static const LayoutSpec spec = Spec(Join({GeneralHead("NRIC"),
                                              {{"Wedding Date", FieldDate}},
                                              PhonesAddressEmail(),
                                              {{"Race"}, SmsSubscription()},
                                              Remarks123()}),
                                        ValidationVariant::Strict, "Please enter a Full name!");
    return spec;
}

const LayoutSpec &AustGenericSpec()
{
    // This is the only spec in this file validated with the FirstName variant. It is also the only
    // one built from AustHead and the suburb address group.
    static const LayoutSpec spec = Spec(
        Join({AustHead("Date Of Birth"), SuburbAddress(), {SmsSubscription()}, Remarks123()}),
        ValidationVariant::FirstName, "Please enter a Full Name!");
    return spec;
}

const LayoutSpec &NewGenericSpec()
{
    // Five remarks come before the fax number, so fax is the last field of this layout.
    static const LayoutSpec spec = Spec(Join({GeneralHead("NRIC or Passport Num"),
                                              PhonesAddressEmail(),
                                              {{"Race"}, SmsSubscription()},
                                              Remarks12345(),
                                              {{"Fax Number"}}}),
                                        ValidationVariant::Full, "Please enter a full name!");
    return spec;
}

const LayoutSpec &PropertyAgentSpec()
{
    // Most added fields are career and housing dates typed FieldDate. Status, Designation, Loan
    // Amount, SMS Quota and the membership and referrer fields are given no type.
    static const LayoutSpec spec = Spec(Join({GeneralHead("NRIC/Passport No"),
                                              PhonesAddressEmail(),
                                              {{"Race"},
                                               {"Status"},
                                               {"Designation"},
                                               {"Date Joined", FieldDate},
                                               {"Date Resigned", FieldDate},
                                               {"Team Manager"},
                                               {"Team Leader"},
                                               {"Wedding Anniversary", FieldDate},
                                               {"HDB First Appt", FieldDate},
                                               {"HDB Completion", FieldDate},
                                               {"Expected TOP", FieldDate},
                                               {"PTE Completion", FieldDate},
                                               {"Loan Date", FieldDate},
                                               {"Loan Amount"},
                                               {"Tie Down Expiry", FieldDate},
                                               {"SMS Quota"},
                                               SmsSubscription()},
                                              Remarks123(),
                                              {{"Membership Points"},
                                               {"Referrer Mobile"},
                                               {"Referrer ID"},
                                               {"Date Added", FieldDate}}}),
                                        ValidationVariant::Full, "Please enter a full name!");
    return spec;
}

const LayoutSpec &TuitionCentreSpec()
{
    // Level and Last Paid Month are choice fields whose option lists are fixed here. Changing
    // either list changes which text a stored choice shows. Decimal is the validation variant.
    static const LayoutSpec spec = Spec(
        Join({GeneralHead("NRIC or Passport Num"),
              PhonesAddressEmail(),
              {{"Level", FieldChoice,
                Texts({"P1", "P2", "P3", "P4", "P5", "P6", "S1", "S2", "S3", "S4", "J1", "J2"})},
               {"Science"},
               {"Sci (Chem/Phy)"},
               {"Sci (Chem/Bio)"},
               {"Math"},
               {"Chemistry"},
               {"A Math"},
               {"E Math"},
               {"Physics"},
               {"Bio"},
               {"Parent/Student Name"},
               {"Parent/Student Contact"},
               {"School"},
               {"Start Date", FieldDate},
               {"End Date", FieldDate},
               {"Withdrawal Notice Date", FieldDate},
               {"Deposit"},
               {"Shortage for prev month"},
               {"Last Paid Month", FieldChoice,
                Texts({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                       "Dec"})},
               SmsSubscription(),
               {"Remarks 1"}}}),
        ValidationVariant::Decimal, "Please enter a full name!");
    return spec;
}

} // namespace

// Each constructor passes the shared static spec of its layout and nothing else.
CQuennetContactInfo::CQuennetContactInfo() : CTableContactInfo(QuennetSpec()) {}
CGenericBridalContactInfo::CGenericBridalContactInfo() : CTableContactInfo(GenericBridalSpec()) {}
CAustGenericContactInfo::CAustGenericContactInfo() : CTableContactInfo(AustGenericSpec()) {}
CNewGenericContactInfo::CNewGenericContactInfo() : CTableContactInfo(NewGenericSpec()) {}
CPropertyAgentContactInfo::CPropertyAgentContactInfo() : CTableContactInfo(PropertyAgentSpec()) {}
CTuitionCentreInfo::CTuitionCentreInfo() : CTableContactInfo(TuitionCentreSpec()) {}
