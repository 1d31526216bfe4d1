/*
 * Declares the field tables of the dental layouts and builds each layout's spec. Each spec
 * function builds its LayoutSpec once, on its first call, from a label-flag array, a joined field
 * list, a validation variant and the missing-name message. Within a list each field takes the next
 * column of its kind, so moving a field renumbers the later fields of that kind.
 */
#include "dentallayouts.h"

#include "layoutfields.h"
#include "nationalities.h"

using namespace vexa::addressbook::layoutfields;

namespace {

Fields VisitAndRecall()
{
    return {{"Last Visit", FieldDate}, {"Recall Date", FieldDate}};
}

// The first 18 fields of layouts 17 and 21.
Fields Dental2012Head()
{
    // Layouts built on this head add their own fields after it, so their extra columns come after
    // these.
    return Join({FullNameMobile(),
                 {{"NRIC"}, {"User ID"}, Gender(), {"Date of Birth", FieldDate}},
                 PhonesAddressEmail(),
                 VisitAndRecall(),
                 {AvailableForRecall(), {"Race"}, {"Nationality"}, SmsSubscription()}});
}

// Dental labels: layouts 1 and 10 print all three kinds, the others the two 1029 kinds.
constexpr int kAllLabels[] = {1, 1, 0, 1};
// Flag positions follow the label slots: 1035, 1012, simple 1029, full 1029.
constexpr int k1029Labels[] = {0, 0, 1, 1};

// Copies the four flags into the spec's leading members in order and moves the field list in.
LayoutSpec Spec(const int (&labels)[4], Fields fields, ValidationVariant variant,
                const char *nameMessage)
{
    return {labels[0], labels[1], labels[2], labels[3], std::move(fields), variant, nameMessage};
}

const LayoutSpec &DentalContactInfoSpec()
{
    // Text columns start Name 0, Mobile Number 1, Telephone (Home) 2, NRIC 3 and User ID 4. Race
    // and Nationality are choices over the shared lists.
    static const LayoutSpec spec = Spec(
        kAllLabels,
        Join({{{"Name"}, {"Mobile Number"}, {"Telephone (Home)"}, {"NRIC"}, {"User ID"}},
              {SmsSubscription(), Gender(), {"Date of Birth", FieldDate}},
              {{"Address"}, {"Telephone (Office)"}},
              {{"Race", FieldChoice, Races()}, {"Nationality", FieldChoice, NationalityChoices()}},
              VisitAndRecall()}),
        ValidationVariant::Strict, "Please enter a Contact name!");
    return spec;
}

const LayoutSpec &KrellDentalContactInfoSpec()
{
    // Gender here is its own two-entry choice and the first choice field of the list. That makes
    // it choice column 0, with index 0 for M and 1 for F; ChoiceText gives empty text for any
    // other index.
    static const LayoutSpec spec = Spec(
        kAllLabels,
        Join({{{"Name"}, {"Mobile Number"}, {"NRIC"}, {"User ID"}},
              {{"Gender", FieldChoice, {QStringLiteral("M"), QStringLiteral("F")}},
               {"Date of Birth", FieldDate}},
              Telephones(),
              {{"Address"}, {"Email"}, {"Race/Nat"}, {"Company"}, {"Occupation"}, {"Remarks"}},
              VisitAndRecall(),
              {SmsSubscription()}}),
        ValidationVariant::Strict, "Please enter a Contact name!");
    return spec;
}

const LayoutSpec &GenericDentalContactInfoSpec()
{
    // Adds a Date Added date field after the recall fields and uses Decimal validation.
    static const LayoutSpec spec = Spec(k1029Labels,
                                        Join({{{"Name"},
                                               {"Mobile Number"},
                                               {"NRIC"},
                                               {"User ID"},
                                               Gender(),
                                               {"Date of Birth", FieldDate}},
                                              PhonesAddressEmail(),
                                              VisitAndRecall(),
                                              {AvailableForRecall(),
                                               {"Race"},
                                               {"Nationality"},
                                               SmsSubscription(),
                                               {"Date Added", FieldDate}},
                                              Remarks123()}),
                                        ValidationVariant::Decimal, "Please enter a Contact name!");
    return spec;
}

const LayoutSpec &AustDentalContactInfoSpec()
{
    // The shared head and suburb address, then visits, recall and remarks, with FirstName
    // validation and its own missing-name message.
    static const LayoutSpec spec = Spec(k1029Labels,
                                        Join({AustHead("Date of Birth"),
                                              SuburbAddress(),
                                              VisitAndRecall(),
                                              {AvailableForRecall(), SmsSubscription()},
                                              Remarks123()}),
                                        ValidationVariant::FirstName, "Please enter a Full Name!");
    return spec;
}

const LayoutSpec &NewDentalContactInfoSpec()
{
    // The 2012 head followed by five remarks, without the membership and referral fields.
    static const LayoutSpec spec = Spec(k1029Labels, Join({Dental2012Head(), Remarks12345()}),
                                        ValidationVariant::Decimal, "Please enter a Full name!");
    return spec;
}

const LayoutSpec &Dental2012ContactInfoSpec()
{
    // Membership and referral fields sit between the 2012 head and the remarks, so the remark
    // columns come after them.
    static const LayoutSpec spec
        = Spec(k1029Labels, Join({Dental2012Head(), MembershipAndReferral(), Remarks12345()}),
               ValidationVariant::Full, "Please enter a Full name!");
    return spec;
}

} // namespace

// Each constructor hands its spec to the table layout; no label set is passed here.
CDentalContactInfo::CDentalContactInfo() : CTableContactInfo(DentalContactInfoSpec()) {}

CKrellDentalContactInfo::CKrellDentalContactInfo() : CTableContactInfo(KrellDentalContactInfoSpec())
{
}

CGenericDentalContactInfo::CGenericDentalContactInfo()
    : CTableContactInfo(GenericDentalContactInfoSpec())
{
}

CAustDentalContactInfo::CAustDentalContactInfo() : CTableContactInfo(AustDentalContactInfoSpec()) {}

CNewDentalContactInfo::CNewDentalContactInfo() : CTableContactInfo(NewDentalContactInfoSpec()) {}

CDental2012ContactInfo::CDental2012ContactInfo() : CTableContactInfo(Dental2012ContactInfoSpec()) {}
