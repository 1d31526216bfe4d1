// Each sector layout decides which column of a stored contact means what, and checks contacts
// before they are stored: one shifted column or one misplaced choice text reinterprets every
// contact of a business, and a wrong check stores bad numbers or refuses good contacts.
#include "addressbook/layouts/hairstudiocontactinfo.h"
#include "addressbook/layouts/layoutfactory.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace vexa::addressbook;

namespace {

// Expected shape of one layout built by CreateLayout: its number, four flags, the message for a
// missing name and its fields in order.
struct LayoutExpectation
{
    int number;
    int labels[4]; // 1035, 1012, 1029 simple, 1029 full
    // The exact text Validate must put in the error when column 0 is empty.
    const char *nameMessage;
    // "Name=T1" (text column 1), "C" choice and "D" date columns, then " [choices]" where the
    // choice texts are checked here, then " /lines,searchable" where those are not 1,1.
    std::vector<std::string> fields;
};

// Layouts 1 to 19 and 21; layout 20 is compared with the hair studio class further down. A choice
// field without brackets, such as Nationality in layout 1 or Outlet in layout 7, has its list
// checked in a separate test or only checked for being non-empty.
const LayoutExpectation kLayouts[] = {
    {1,
     {1, 1, 0, 1},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "Telephone (Home)=T3", "NRIC=T4", "User ID=T5",
      "SMS Subscription=C1 [YES,NO]", "Gender=C2 [Male,Female]", "Date of Birth=D1", "Address=T6",
      "Telephone (Office)=T7", "Race=C3 [Chinese,Indian,Malay,Eurasian,Others]", "Nationality=C4",
      "Last Visit=D2", "Recall Date=D3"}},
    {2,
     {0, 0, 1, 0},
     "Please enter a Full name!",
     {"Name=T1",
      "Mobile Number=T2",
      "First Name=T3",
      "Last Name=T4",
      "Gender=C1 [Male,Female]",
      "Invoice Number=T5",
      "Invoice Date=D1",
      "Date of Birth=D2",
      "Wedding Date=D3",
      "Residential Number=T6",
      "Office Number=T7",
      "Address Line 1=T8 /1,0",
      "Address Line 2=T9 /1,0",
      "Postal Code=T10 /1,0",
      "Email=T11",
      "Studio Package=T12",
      "Wedding Package=T13",
      "Beauty Package=T14",
      "Race=C2 [Chinese,Indian,Malay,Eurasian,Others]",
      "Religion=C3 [Buddhist,Christian,Jewish,Muslim,Hindu,Taoism,Nil,Others]",
      "Occupation=T15 /1,0",
      "SMS Subscription=C4 [YES,NO]",
      "Remarks 1=T16 /1,0",
      "Remarks 2=T17 /1,0",
      "Remarks 3=T18 /1,0"}},
    {3,
     {1, 0, 0, 0},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "SMS Subscription=C1 [YES,NO]", "Gender=C2 [Male,Female]",
      "Block Number=T3", "Unit Number=T4", "Postal Code=T5 /1,0", "Development=T6 /1,0",
      "Contactable=C3 [Yes,No]", "Remarks=T7 /4,0"}},
    {4,
     {1, 0, 0, 0},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "Gender=C1 [Male,Female]", "Date of Birth=D1",
      "SMS Subscription=C2 [YES,NO]", "Country=T3", "Company=T4", "Designation=T5", "Email=T6",
      "Remarks=T7 /4,0"}},
    {5,
     {0, 0, 1, 0},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "Telephone (Home)=T3", "Telephone (Office)=T4", "Email=T5",
      "Gender=C1 [Male,Female]", "SMS Subscription=C2 [YES,NO]", "Date of Birth=D1",
      "Marital Status=C3 [Single,Married,Divorced]", "Nationality=T6", "Address Line 1=T7",
      "Address Line 2=T8", "Postal Code=T9"}},
    {6,
     {0, 0, 1, 0},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "NRIC=T3", "Telephone (Home)=T4", "Telephone (Office)=T5",
      "Gender=C1 [Male,Female]", "SMS Subscription=C2 [YES,NO]", "Course=T6", "Class=T7",
      "Email=T8", "Date of Birth=D1", "Nationality=T9",
      "Religion=C3 [Buddhist,Christian,Jewish,Muslim,Hindu,Taoism,Nil,Others]",
      "Address Line 1=T10", "Address Line 2=T11", "Postal Code=T12"}},
    {7,
     {1, 0, 0, 0},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "Gender=C1 [Male,Female]", "Address=T3 /2,1", "Postal Code=T4",
      "Date of Birth=D1", "Email=T5", "Telephone (Home)=T6", "Telephone (Office)=T7",
      "SMS Subscription=C2 [YES,NO]", "Profession=C3 [Self Employed,PMEBs,Others]",
      "Field of work=C4 [Banking,PR & Marketing,Media,Manufacturing,Retail & Service,Beauty & "
      "Spa,Others]",
      "Type of service=C5 [Nails,Beauty,Sliming,Products,School]", "Outlet=C6", "Note 1=T8",
      "Note 2=T9", "Note 3=T10"}},
    {8,
     {0, 0, 1, 0},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "Membership Number=T3", "Email Address=T4",
      "SMS Subscription=C1 [YES,NO]", "Gender=C2 [Male,Female]", "Date Of Birth=D1",
      "Address Line 1=T5", "Address Line 2=T6", "Postal Code=T7", "Remarks=T8 /4,1"}},
    {9,
     {0, 0, 1, 0},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "Membership Number=T3", "Title=C1 [Dr.,Mr.,Ms.]",
      "Name as per card=T4", "Address Line 1=T5", "Address Line 2=T6", "Address Line 3=T7",
      "Email Address=T8", "Home Number=T9", "Office Number=T10", "Fascimile=T11",
      "Year of Graduation=T12", "Member Type=C2 [Honary Member,L.M.,O.M.]", "Payment Details=T13",
      "Amount Paid=T14", "Remarks=T15", "SMS Subscription=C3 [YES,NO]"}},
    {10,
     {1, 1, 0, 1},
     "Please enter a Contact name!",
     {"Name=T1", "Mobile Number=T2", "NRIC=T3", "User ID=T4", "Gender=C1 [M,F]", "Date of Birth=D1",
      "Telephone (Home)=T5", "Telephone (Office)=T6", "Address=T7", "Email=T8", "Race/Nat=T9",
      "Company=T10", "Occupation=T11", "Remarks=T12", "Last Visit=D2", "Recall Date=D3",
      "SMS Subscription=C2 [YES,NO]"}},
    {11,
     {0, 0, 1, 0},
     "Please enter a Contact name!",
     {"Full Name=T1", "Mobile Number=T2", "First Name=T3", "Last Name=T4",
      "Prefix/Title=C1 [Dr,Mr,Ms,Mdm]", "Passport/NRIC=T5", "Gender=C2 [M,F]", "Date Of Birth=D1",
      "Home Number=T6", "Office Number=T7", "Address Line 1=T8", "Address Line 2=T9",
      "Address Line 3=T10", "Marital Status=C3 [S,M,D,E,W]", "Religion=T11", "Language Spoken=T12",
      "Email Address=T13", "SMS Subscription=C4 [YES,NO]"}},
    {12,
     {0, 0, 1, 1},
     "Please enter a Contact name!",
     {"Name=T1",
      "Mobile Number=T2",
      "NRIC=T3",
      "User ID=T4",
      "Gender=C1 [Male,Female]",
      "Date of Birth=D1",
      "Telephone (Home)=T5",
      "Telephone (Office)=T6",
      "Address=T7",
      "Email=T8",
      "Last Visit=D2",
      "Recall Date=D3",
      "Available for Recall=C2 [Yes,No]",
      "Race=T9",
      "Nationality=T10",
      "SMS Subscription=C3 [YES,NO]",
      "Date Added=D4",
      "Remarks 1=T11",
      "Remarks 2=T12",
      "Remarks 3=T13"}},
    {13,
     {0, 0, 1, 0},
     "Please enter a Full name!",
     {"Full Name=T1", "Mobile Number=T2", "First Name=T3", "Last Name=T4", "NRIC=T5", "User ID=T6",
      "Gender=C1 [Male,Female]", "Date Of Birth=D1", "Wedding Date=D2", "Telephone (Home)=T7",
      "Telephone (Office)=T8", "Address=T9", "Email=T10", "Race=T11",
      "SMS Subscription=C2 [YES,NO]", "Remarks 1=T12", "Remarks 2=T13", "Remarks 3=T14"}},
    {14,
     {0, 0, 1, 0},
     "Please enter a Full Name!",
     {"Full Name=T1", "Mobile Number=T2", "First Name=T3", "Family Name=T4", "User ID=T5",
      "Gender=C1 [Male,Female]", "Date Of Birth=D1", "Telephone (Home)=T6", "Telephone (Office)=T7",
      "Address=T8", "Suburb=T9", "Postcode=T10", "Email=T11", "SMS Subscription=C2 [YES,NO]",
      "Remarks 1=T12", "Remarks 2=T13", "Remarks 3=T14"}},
    {15,
     {0, 0, 1, 1},
     "Please enter a Full Name!",
     {"Full Name=T1",
      "Mobile Number=T2",
      "First Name=T3",
      "Family Name=T4",
      "User ID=T5",
      "Gender=C1 [Male,Female]",
      "Date of Birth=D1",
      "Telephone (Home)=T6",
      "Telephone (Office)=T7",
      "Address=T8",
      "Suburb=T9",
      "Postcode=T10",
      "Email=T11",
      "Last Visit=D2",
      "Recall Date=D3",
      "Available for Recall=C2 [Yes,No]",
      "SMS Subscription=C3 [YES,NO]",
      "Remarks 1=T12",
      "Remarks 2=T13",
      "Remarks 3=T14"}},
    {16,
     {0, 0, 1, 0},
     "Please enter a full name!",
     {"Full Name=T1",
      "Mobile Number=T2",
      "First Name=T3",
      "Last Name=T4",
      "NRIC or Passport Num=T5",
      "User ID=T6",
      "Gender=C1 [Male,Female]",
      "Date Of Birth=D1",
      "Telephone (Home)=T7",
      "Telephone (Office)=T8",
      "Address=T9",
      "Email=T10",
      "Race=T11",
      "SMS Subscription=C2 [YES,NO]",
      "Remarks 1=T12",
      "Remarks 2=T13",
      "Remarks 3=T14",
      "Remarks 4=D2",
      "Remarks 5=D3",
      "Fax Number=T15"}},
    {17,
     {0, 0, 1, 1},
     "Please enter a Full name!",
     {"Full Name=T1",
      "Mobile Number=T2",
      "First Name=T3",
      "Last Name=T4",
      "NRIC=T5",
      "User ID=T6",
      "Gender=C1 [Male,Female]",
      "Date of Birth=D1",
      "Telephone (Home)=T7",
      "Telephone (Office)=T8",
      "Address=T9",
      "Email=T10",
      "Last Visit=D2",
      "Recall Date=D3",
      "Available for Recall=C2 [Yes,No]",
      "Race=T11",
      "Nationality=T12",
      "SMS Subscription=C3 [YES,NO]",
      "Remarks 1=T13",
      "Remarks 2=T14",
      "Remarks 3=T15",
      "Remarks 4=D4",
      "Remarks 5=D5"}},
    {18,
     {0, 0, 1, 0},
     "Please enter a full name!",
     {"Full Name=T1",
      "Mobile Number=T2",
      "First Name=T3",
      "Last Name=T4",
      "NRIC/Passport No=T5",
      "User ID=T6",
      "Gender=C1 [Male,Female]",
      "Date Of Birth=D1",
      "Telephone (Home)=T7",
      "Telephone (Office)=T8",
      "Address=T9",
      "Email=T10",
      "Race=T11",
      "Status=T12",
      "Designation=T13",
      "Date Joined=D2",
      "Date Resigned=D3",
      "Team Manager=T14",
      "Team Leader=T15",
      "Wedding Anniversary=D4",
      "HDB First Appt=D5",
      "HDB Completion=D6",
      "Expected TOP=D7",
      "PTE Completion=D8",
      "Loan Date=D9",
      "Loan Amount=T16",
      "Tie Down Expiry=D10",
      "SMS Quota=T17",
      "SMS Subscription=C2 [YES,NO]",
      "Remarks 1=T18",
      "Remarks 2=T19",
      "Remarks 3=T20",
      "Membership Points=T21",
      "Referrer Mobile=T22",
      "Referrer ID=T23",
      "Date Added=D11"}},
    {19,
     {0, 0, 1, 0},
     "Please enter a full name!",
     {"Full Name=T1",
      "Mobile Number=T2",
      "First Name=T3",
      "Last Name=T4",
      "NRIC or Passport Num=T5",
      "User ID=T6",
      "Gender=C1 [Male,Female]",
      "Date Of Birth=D1",
      "Telephone (Home)=T7",
      "Telephone (Office)=T8",
      "Address=T9",
      "Email=T10",
      "Level=C2 [P1,P2,P3,P4,P5,P6,S1,S2,S3,S4,J1,J2]",
      "Science=T11",
      "Sci (Chem/Phy)=T12",
      "Sci (Chem/Bio)=T13",
      "Math=T14",
      "Chemistry=T15",
      "A Math=T16",
      "E Math=T17",
      "Physics=T18",
      "Bio=T19",
      "Parent/Student Name=T20",
      "Parent/Student Contact=T21",
      "School=T22",
      "Start Date=D2",
      "End Date=D3",
      "Withdrawal Notice Date=D4",
      "Deposit=T23",
      "Shortage for prev month=T24",
      "Last Paid Month=C3 [Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec]",
      "SMS Subscription=C4 [YES,NO]",
      "Remarks 1=T25"}},
    {21,
     {0, 0, 1, 1},
     "Please enter a Full name!",
     {"Full Name=T1",
      "Mobile Number=T2",
      "First Name=T3",
      "Last Name=T4",
      "NRIC=T5",
      "User ID=T6",
      "Gender=C1 [Male,Female]",
      "Date of Birth=D1",
      "Telephone (Home)=T7",
      "Telephone (Office)=T8",
      "Address=T9",
      "Email=T10",
      "Last Visit=D2",
      "Recall Date=D3",
      "Available for Recall=C2 [Yes,No]",
      "Race=T11",
      "Nationality=T12",
      "SMS Subscription=C3 [YES,NO]",
      "Membership Points=T13",
      "Amount Spent=T14",
      "Referrer Mobile=T15",
      "Referrer ID=T16",
      "Date Added=D4",
      "Expiration Date=D5",
      "Remarks 1=T17",
      "Remarks 2=T18",
      "Remarks 3=T19",
      "Remarks 4=D6",
      "Remarks 5=D7"}},
};

// Renders a field in the notation of kLayouts, optionally with its choices and with a lines and
// searchable suffix.
std::string Describe(const CContactField &field, bool withChoices)
{
    static const char kinds[] = {'T', 'C', 'D'};
    // The kind letter comes from Type (0 T, 1 C, 2 D), and the 0-based Column is shown plus one. A
    // choice field named Gender in column 1 gives "Gender=C2", and a four-line unsearchable text
    // field named Remarks in column 6 gives "Remarks=T7 /4,0".
    std::string text
        = field.Name.toStdString() + "=" + kinds[field.Type] + std::to_string(field.Column + 1);
    if (withChoices)
        text += " [" + field.Choices.join(QLatin1Char(',')).toStdString() + "]";
    // The suffix appears only when a field is not both one line and searchable.
    if (field.Lines != 1 || field.Searchable != 1)
        text += " /" + std::to_string(field.Lines) + "," + std::to_string(field.Searchable);
    return text;
}

} // namespace

TEST(SectorLayouts, FactoryBuildsEachLayoutWithItsFieldsFlagsAndNameMessage)
{
    // Each layout must initialise and describe exactly the listed fields in order, so a shifted
    // column or an added field fails here.
    for (const LayoutExpectation &expected : kLayouts) {
        // Names the layout in every failure reported inside the loop.
        SCOPED_TRACE("layout " + std::to_string(expected.number));
        // The unique_ptr owns the layout; Init must return 0 before any field is read.
        const std::unique_ptr<CContactInfo> layout = CreateLayout(expected.number);
        ASSERT_EQ(layout->Init(), 0);
        // FieldCount must agree with the number of entries in Fields.
        ASSERT_EQ(layout->FieldCount, int(expected.fields.size()));
        ASSERT_EQ(layout->Fields.size(), qsizetype(expected.fields.size()));
        for (size_t i = 0; i < expected.fields.size(); ++i) {
            // Choices are compared only for rows that list them in brackets.
            const bool withChoices = expected.fields[i].find(" [") != std::string::npos;
            EXPECT_EQ(Describe(layout->Fields[qsizetype(i)], withChoices), expected.fields[i]);
        }
        EXPECT_EQ(layout->Label1035, expected.labels[0]);
        EXPECT_EQ(layout->Label1012, expected.labels[1]);
        EXPECT_EQ(layout->Label1029Simple, expected.labels[2]);
        EXPECT_EQ(layout->Label1029Full, expected.labels[3]);
        // Every layout has an SMS Subscription field, and the lower-case lookup shows that
        // FindFieldIndex ignores case.
        EXPECT_GE(layout->FindFieldIndex("sms subscription"), 0);

        // A nameless contact whose mobile holds a blank, a comma and ".0", with ".0" in text
        // column 4 as well.
        CUser nameless;
        nameless.ContactInfoStr[1] = "1 2,3.0";
        nameless.ContactInfoStr[4] = "5.0";
        QString error;
        // Validate returns 0 for a refusal and puts the layout's own wording in the error; layouts
        // differ even in writing "Full name", "Full Name" or "full name".
        EXPECT_EQ(layout->Validate(nameless, error), 0);
        EXPECT_EQ(error, expected.nameMessage);
        // Both columns still hold their raw text, so the name check runs before any rewriting of
        // the mobile or any ".0" cut.
        EXPECT_EQ(nameless.ContactInfoStr[1], "1 2,3.0");
        EXPECT_EQ(nameless.ContactInfoStr[4], "5.0");
    }
}

// A contact stores the position of its choice, so a list's order matters as much as its texts. The
// dental Nationality list has 191 entries, with Singapore at 149 and Others last.
TEST(SectorLayouts, ChoiceListsKeptByIndex)
{
    const std::unique_ptr<CContactInfo> dental = CreateLayout(1);
    dental->Init();
    const CContactField &nationality = dental->Fields[dental->FindFieldIndex("Nationality")];
    ASSERT_EQ(nationality.Choices.size(), 191);
    EXPECT_EQ(nationality.Choices.front(), "Abkhazia");
    EXPECT_EQ(nationality.Choices.indexOf("Singapore"), 149);
    EXPECT_EQ(nationality.Choices[100], "Luxembourg");
    EXPECT_EQ(nationality.Choices.back(), "Others");
    QStringList distinct = nationality.Choices;
    // removeDuplicates returns the number of entries it removed, so 0 means no text appears twice.
    EXPECT_EQ(distinct.removeDuplicates(), 0);

    // This only checks that Outlet offers some choices, not which ones.
    const std::unique_ptr<CContactInfo> spa = CreateLayout(7);
    spa->Init();
    EXPECT_FALSE(spa->Fields[spa->FindFieldIndex("Outlet")].Choices.isEmpty());
}

// The hair studio class must match layout 20 field for field, choices included, and must refuse a
// nameless contact by asking for a full name.
TEST(SectorLayouts, HairStudioIsLayout20UnderAnotherName)
{
    CHairStudioContactInfo hairStudio;
    const std::unique_ptr<CContactInfo> general = CreateLayout(20);
    hairStudio.Init();
    general->Init();
    // Field counts must match before the loop indexes both lists by position.
    ASSERT_EQ(hairStudio.FieldCount, general->FieldCount);
    for (int i = 0; i < general->FieldCount; ++i)
        EXPECT_EQ(Describe(hairStudio.Fields[i], true), Describe(general->Fields[i], true));
    // An empty contact has no name, so validation stops at the name check.
    CUser contact;
    QString error;
    EXPECT_EQ(hairStudio.Validate(contact, error), 0);
    EXPECT_EQ(error, "Please enter a full name!");
}

namespace {

using Columns = std::vector<std::pair<int, const char *>>; // 0-based text column, value

// One Validate case: the layout number, the 0-based text columns to fill, the expected return, the
// error text for a refusal and the columns to check afterwards.
struct ValidationCase
{
    const char *what;
    int layout;
    Columns before;
    int result;
    const char *error; // "" when valid
    // Only these columns are checked afterwards; an empty list checks none.
    Columns after;
};

} // namespace

// In the comma layouts (3, 4, 7 and 8) a refusal names the field with only its first letter
// capitalised, so Unit Number becomes "Unit number". A comma inside a multi-line remark is caught
// too, while a comma in column 12 of layout 8, which has no such field, passes. Layout 8 also
// prefixes "123" to "+65123".
TEST(SectorLayouts, ValidationVariants)
{
    // The shared error text for every mobile refusal in these cases.
    const char *invalid = "Mobile phone number is invalid!";
    // The strict layouts (13, 1, 10, 9, 11 and 5) refuse a mobile holding a blank, even though
    // layout 13 has already rewritten it to "+651 23". They keep a "+" number and an empty mobile
    // as given and leave ".0" alone.
    const ValidationCase cases[] = {
        // comma variant: the name first, then the columns in order, then the mobile
        {"name before commas", 3, {{2, "a,b"}}, 0, "Please enter a Contact name!", {}},
        {"comma in name",
         3,
         {{0, "Smith, J"}, {3, "1,2"}},
         0,
         "Contact name should not contain comma sign!",
         {}},
        {"comma in mobile",
         3,
         {{0, "J"}, {1, "1,2"}},
         0,
         "Mobile number should not contain comma sign!",
         {}},
        {"first comma in column order",
         3,
         {{0, "J"}, {3, "1,2"}, {6, "x,y"}},
         0,
         "Unit number should not contain comma sign!",
         {}},
        {"four-line remarks",
         4,
         {{0, "J"}, {6, "line 1,\r\nline 2"}},
         0,
         "Remarks should not contain comma sign!",
         {}},
        {"no mobile, comma in a note",
         7,
         {{0, "J"}, {9, "x,y"}},
         0,
         "Note 3 should not contain comma sign!",
         {}},
        {"postal code caption",
         8,
         {{0, "J"}, {6, "1,2"}},
         0,
         "Postal code should not contain comma sign!",
         {}},
        {"comma layout, blank in mobile", 8, {{0, "J"}, {1, "1 23"}}, 0, invalid, {}},
        {"comma layout, area code", 8, {{0, "J"}, {1, "123"}}, 1, "", {{1, "+65123"}}},
        {"comma in a column the layout does not use", 8, {{0, "J"}, {12, "1,2"}}, 1, "", {}},
        // strict variant
        {"strict refuses a blank", 13, {{0, "J"}, {1, "1 23"}}, 0, invalid, {{1, "+651 23"}}},
        {"strict, dental", 1, {{0, "J"}, {1, "1 23"}}, 0, invalid, {}},
        {"strict, dental 10", 10, {{0, "J"}, {1, "1 23"}}, 0, invalid, {}},
        {"strict keeps +digits", 9, {{0, "J"}, {1, "+6591234567"}}, 1, "", {{1, "+6591234567"}}},
        {"strict, empty mobile", 11, {{0, "J"}}, 1, "", {{1, ""}}},
        {"strict leaves .0", 5, {{0, "J"}, {4, "12.0"}}, 1, "", {{4, "12.0"}}},
        // first-name variant
        {"first name missing", 14, {{0, "J"}}, 0, "Please enter a First Name!", {}},
        {"first name missing, dental",
         15,
         {{0, "J"}, {1, "1 23"}},
         0,
         "Please enter a First Name!",
         {}},
        {"first-name layout checks the mobile",
         15,
         {{0, "J"}, {2, "J"}, {1, "1 23"}},
         0,
         invalid,
         {}},
        // full variant
        {"full cleans the mobile", 16, {{0, "J"}, {1, "1 23"}}, 1, "", {{1, "+65123"}}},
        {"full cuts .0 everywhere",
         16,
         {{0, "J"}, {1, "123.0"}, {24, "12.0"}},
         1,
         "",
         {{1, "+65123"}, {24, "12"}}},
        {"full, agents", 18, {{0, "J"}, {5, "7.0"}, {24, ".0"}}, 1, "", {{5, "7"}, {24, ""}}},
        {"full, studio", 2, {{0, "J"}, {24, "12.0"}}, 1, "", {{24, "12"}}},
        {"full, dental 21",
         21,
         {{0, "J"}, {1, "(6) 1-23"}, {12, "1.0"}},
         1,
         "",
         {{1, "+6123"}, {12, "1"}}},
        // decimal variant
        {"decimal cut",
         19,
         {{0, "J"}, {1, "123.0"}, {5, "12.0"}},
         1,
         "",
         {{1, "+65123"}, {5, "12.0"}}},
        {"decimal cut at the first point", 12, {{0, "J"}, {1, "12.345"}}, 1, "", {{1, "+6512"}}},
        {"decimal, dental 17",
         17,
         {{0, "J"}, {1, "1 23"}, {24, "1.0"}},
         1,
         "",
         {{1, "+65123"}, {24, "1.0"}}},
        {"decimal, empty mobile", 12, {{0, "J"}}, 1, "", {{1, ""}}},
    };
    // The first-name layouts (14 and 15) ask for column 2 after the name and before the mobile.
    // The full layouts (16, 18, 2 and 21) clean the mobile and cut a trailing ".0" from every text
    // column, even ones they do not use: "123.0" becomes "+65123", ".0" becomes empty and "(6)
    // 1-23" becomes "+6123".
    for (const ValidationCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The decimal layouts (19, 12 and 17) cut the mobile at its first point, so "12.345"
        // becomes "+6512", and leave ".0" in other columns.
        const std::unique_ptr<CContactInfo> layout = CreateLayout(c.layout);
        // A fresh contact for each case, so columns from earlier cases never leak in.
        CUser contact;
        for (const auto &[column, value] : c.before)
            contact.ContactInfoStr[column] = value;
        // The preset shows that a successful Validate leaves the error text alone.
        QString error = "unchanged";
        // Validate returns 1 when it accepts the contact and 0 when it refuses it, and it may
        // rewrite columns in either case.
        EXPECT_EQ(layout->Validate(contact, error), c.result);
        EXPECT_EQ(error, c.result ? QString("unchanged") : QString(c.error));
        // The after columns are checked whatever the result, so a refusal can still show that
        // columns were rewritten.
        for (const auto &[column, value] : c.after)
            EXPECT_EQ(contact.ContactInfoStr[column], value) << "column " << column;
    }
}
