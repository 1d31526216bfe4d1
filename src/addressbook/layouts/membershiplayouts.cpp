/*
 * Defines the fields, validation and comma checks of layouts 3 to 9 and 11, and the constructors
 * that hand each spec to CTableContactInfo. Each spec function builds its LayoutSpec once in a
 * function-local static and returns a reference, so every instance of a layout class reads the
 * same spec object. Layouts 3, 4 and 7 go through Label1035Spec with comma checks. The rest go
 * through Label1029Spec with Strict validation, except layout 8, which passes Comma and its own
 * checks.
 */
#include "membershiplayouts.h"

#include "layoutfields.h"

using namespace vexa::addressbook::layoutfields;

namespace {

// Both builders below put this message into every spec they return, so all eight layouts in this
// file share it.
constexpr const char *kContactNameMessage = "Please enter a Contact name!";

// Layouts 3, 4 and 7 print the 1035 label and check commas; the others print the simple 1029
// label.
LayoutSpec Label1035Spec(Fields fields, std::vector<CommaCheck> commaChecks)
{
    // Here the 1 sits in the first of the four leading integers, where Label1029Spec puts it in
    // the third. The variant is always Comma, so a caller supplies only the fields and the checks.
    return {1,
            0,
            0,
            0,
            std::move(fields),
            ValidationVariant::Comma,
            kContactNameMessage,
            std::move(commaChecks)};
}

// The comma checks default to empty, which is what the Strict layouts rely on. Only DorrickSpec
// passes a Comma variant together with its checks.
LayoutSpec Label1029Spec(Fields fields, ValidationVariant variant,
                         std::vector<CommaCheck> commaChecks = {})
{
    return {0, 0, 1, 0, std::move(fields), variant, kContactNameMessage, std::move(commaChecks)};
}

// Sets the fourth FieldSpec value to 4 and passes searchable through as the fifth. DorrickSpec
// passes 1; PropertySpec and TorvaneSpec pass 0.
Field FourLineRemarks(int searchable)
{
    return {"Remarks", FieldText, {}, 4, searchable};
}

const LayoutSpec &PropertySpec()
{
    // C++ guarantees this static is initialized only once, on the first call, even if two threads
    // call at the same time. The returned reference stays valid for the rest of the program. Each
    // comma check pairs a number with its message; here the numbers run from 2 to 6.
    static const LayoutSpec spec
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
    return spec;
}

// Same shape as PropertySpec: ten fields that include the shared Gender and SMS choices and the
// four-line Remarks, plus five comma checks numbered 2 to 6.
const LayoutSpec &TorvaneSpec()
{
    static const LayoutSpec spec = Label1035Spec({{"Name"},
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
    return spec;
}

const LayoutSpec &OstmarChurchSpec()
{
    // Join concatenates the parts in order, so the two address lines and the postal code come
    // last. Marital Status is a local choice list whose written order is the stored index order.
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

const LayoutSpec &OstmarCollegeSpec()
{
    // Built like OstmarChurchSpec but with NRIC, Course, Class and a Religion choice from the
    // shared Religions() list. No comma checks are passed, so the list stays empty under Strict
    // validation.
    static const LayoutSpec spec = Label1029Spec(Join({{{"Name"}, {"Mobile Number"}, {"NRIC"}},
                                                       Telephones(),
                                                       {Gender(),
                                                        SmsSubscription(),
                                                        {"Course"},
                                                        {"Class"},
                                                        {"Email"},
                                                        {"Date of Birth", FieldDate},
                                                        {"Nationality"},
                                                        {"Religion", FieldChoice, Religions()}},
                                                       AddressLines12PostalCode()}),
                                                 ValidationVariant::Strict);
    return spec;
}

// The outlets of the spa that uses this layout; a contact stores the outlet's index.
QStringList Outlets()
{
    // A contact keeps the index, not the text. Appending an outlet leaves every existing index
    // pointing at the same outlet, while inserting or reordering shifts which outlet existing
    // contacts refer to.
    return Texts({"Orchard", "Tampines", "Jurong East", "Woodlands"});
}

const LayoutSpec &PalvaneSpec()
{
    // The Address field carries the same two trailing values that FourLineRemarks sets, here 2 and
    // 1. The seventeen fields end with three notes, and the eight comma checks are numbered 2 to
    // 9.
    static const LayoutSpec spec
        = Label1035Spec({{"Name"},
                         {"Mobile Number"},
                         Gender(),
                         {"Address", FieldText, {}, 2, 1},
                         {"Postal Code"},
                         {"Date of Birth", FieldDate},
                         {"Email"},
                         {"Telephone (Home)"},
                         {"Telephone (Office)"},
                         SmsSubscription(),
                         {"Profession", FieldChoice, Texts({"Self Employed", "PMEBs", "Others"})},
                         {"Field of work", FieldChoice,
                          Texts({"Banking", "PR & Marketing", "Media", "Manufacturing",
                                 "Retail & Service", "Beauty & Spa", "Others"})},
                         {"Type of service", FieldChoice,
                          Texts({"Nails", "Beauty", "Sliming", "Products", "School"})},
                         {"Outlet", FieldChoice, Outlets()},
                         {"Note 1"},
                         {"Note 2"},
                         {"Note 3"}},
                        {{2, "Address should not contain comma sign!"},
                         {3, "Postal Code should not contain comma sign!"},
                         {4, "Email should not contain comma sign!"},
                         {5, "Telephone (Home) should not contain comma sign!"},
                         {6, "Telephone (Office) should not contain comma sign!"},
                         {7, "Note 1 should not contain comma sign!"},
                         {8, "Note 2 should not contain comma sign!"},
                         {9, "Note 3 should not contain comma sign!"}});
    return spec;
}

const LayoutSpec &DorrickSpec()
{
    // The only layout routed through Label1029Spec that passes the Comma variant and comma checks,
    // numbered 2 to 7. Its FourLineRemarks(1) makes its Remarks the only searchable one among the
    // layouts here that use that helper.
    static const LayoutSpec spec
        = Label1029Spec(Join({{{"Name"},
                               {"Mobile Number"},
                               {"Membership Number"},
                               {"Email Address"},
                               SmsSubscription(),
                               Gender(),
                               {"Date Of Birth", FieldDate}},
                              AddressLines12PostalCode(),
                              {FourLineRemarks(1)}}),
                        ValidationVariant::Comma,
                        {{2, "Membership number should not contain comma sign!"},
                         {3, "Email address should not contain comma sign!"},
                         {4, "Address Line 1 should not contain comma sign!"},
                         {5, "Address Line 2 should not contain comma sign!"},
                         {6, "Postal code should not contain comma sign!"},
                         {7, "Remarks should not contain comma sign!"}});
    return spec;
}

const LayoutSpec &VostraAlumniSpec()
{
    // Eighteen fields, with SMS Subscription last. Title and Member Type are choice lists of their
    // own, and their stored indices follow the order written here.
    static const LayoutSpec spec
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
    return spec;
}

const LayoutSpec &HalvernSpec()
{
    // Gender here is its own "M"/"F" list rather than the shared Gender(), so the stored indices 0
    // and 1 read as "M" and "F", not "Male" and "Female". Prefix/Title and Marital Status are
    // local lists as well.
    static const LayoutSpec spec
        = Label1029Spec({{"Full Name"},
                         {"Mobile Number"},
                         {"First Name"},
                         {"Last Name"},
                         {"Prefix/Title", FieldChoice, Texts({"Dr", "Mr", "Ms", "Mdm"})},
                         {"Passport/NRIC"},
                         {"Gender", FieldChoice, Texts({"M", "F"})},
                         {"Date Of Birth", FieldDate},
                         {"Home Number"},
                         {"Office Number"},
                         {"Address Line 1"},
                         {"Address Line 2"},
                         {"Address Line 3"},
                         {"Marital Status", FieldChoice, Texts({"S", "M", "D", "E", "W"})},
                         {"Religion"},
                         {"Language Spoken"},
                         {"Email Address"},
                         SmsSubscription()},
                        ValidationVariant::Strict);
    return spec;
}

} // namespace

// Each of these constructors passes only its spec and no LabelSet argument, unlike the
// constructors of layouts 5, 16 and 17.
CPropertyContactInfo::CPropertyContactInfo() : CTableContactInfo(PropertySpec()) {}
CTorvaneContactInfo::CTorvaneContactInfo() : CTableContactInfo(TorvaneSpec()) {}
COstmarChurchContactInfo::COstmarChurchContactInfo() : CTableContactInfo(OstmarChurchSpec()) {}
COstmarCollegeContactInfo::COstmarCollegeContactInfo() : CTableContactInfo(OstmarCollegeSpec()) {}
CPalvaneContactInfo::CPalvaneContactInfo() : CTableContactInfo(PalvaneSpec()) {}
CDorrickContactInfo::CDorrickContactInfo() : CTableContactInfo(DorrickSpec()) {}
CVostraAlumni::CVostraAlumni() : CTableContactInfo(VostraAlumniSpec()) {}
CHalvernContactInfo::CHalvernContactInfo() : CTableContactInfo(HalvernSpec()) {}
