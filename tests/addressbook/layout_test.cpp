// The layout names the columns every engine and window reads, and its validation rewrites
// contacts before they are stored: a shifted column or a wrong rewrite corrupts every contact.
#include "addrbkfixture.h"
#include "addressbook/genericcontactinfo.h"
#include "addressbook/labeladdress.h"
#include "addressbook/layouts/generic2012contactinfo.h"
#include "addressbook/layouts/layoutfactory.h"

using namespace vexa::addressbook;

namespace {

// One expected row of the layout table. Columns are numbered separately within each type: in
// layout 20 the type 0 fields run from column 0 to 21, type 1 from 0 to 1, and type 2 from 0 to 4.
struct FieldExpectation
{
    const char *name;
    int type;
    int column;
};

} // namespace

// Row i of expected must match Fields[i]. Column counts only the fields of the same type, so a
// text field inserted before "Race" would move every later text field up one column and change
// where each contact stores it.
TEST(Layout20, FieldsKindsAndColumns)
{
    CGeneric2012ContactInfo layout;
    layout.Init();
    // Both counts are asserted so the loop below cannot index past the end of Fields when the
    // layout shrinks.
    ASSERT_EQ(layout.FieldCount, 29);
    ASSERT_EQ(layout.Fields.size(), 29);
    const FieldExpectation expected[] = {
        {"Full Name", 0, 0},
        {"Mobile Number", 0, 1},
        {"First Name", 0, 2},
        {"Last Name", 0, 3},
        {"NRIC or Passport Num", 0, 4},
        {"User ID", 0, 5},
        {"Gender", 1, 0},
        {"Date Of Birth", 2, 0},
        {"Telephone (Home)", 0, 6},
        {"Telephone (Office)", 0, 7},
        {"Address", 0, 8},
        {"Email", 0, 9},
        {"Fax Number", 0, 10},
        {"Race", 0, 11},
        {"SMS Subscription", 1, 1},
        {"Membership Points", 0, 12},
        {"Amount Spent", 0, 13},
        {"Referrer Mobile", 0, 14},
        {"Referrer ID", 0, 15},
        {"Date Added", 2, 1},
        {"Expiration Date", 2, 2},
        {"Company", 0, 16},
        {"Job Title", 0, 17},
        {"Facebook Profile", 0, 18},
        {"Remarks 1", 0, 19},
        {"Remarks 2", 0, 20},
        {"Remarks 3", 0, 21},
        {"Remarks 4", 2, 3},
        {"Remarks 5", 2, 4},
    };
    // Every field of layout 20 is one line high and searchable, so any field that differs fails
    // here and is named.
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(layout.Fields[i].Name, expected[i].name);
        EXPECT_EQ(layout.Fields[i].Type, expected[i].type) << expected[i].name;
        EXPECT_EQ(layout.Fields[i].Column, expected[i].column) << expected[i].name;
        EXPECT_EQ(layout.Fields[i].Lines, 1);
        EXPECT_EQ(layout.Fields[i].Searchable, 1);
    }
    // Index 14 is "SMS Subscription". Its choice list is read by position, in the way ChoiceText
    // maps index 1 of {"Male","Female"} to "Female", so swapping "YES" and "NO" would invert every
    // stored subscription.
    EXPECT_EQ(layout.Fields[14].Choices, QStringList({"YES", "NO"}));
    EXPECT_EQ(layout.Label1029Simple, 1);
    EXPECT_EQ(layout.Label1035, 0);
}

// FindFieldIndex compares names without case and returns -1 for an unknown name.
// GetFieldTypeAndColumn writes its outputs only when it finds the field, so callers must set their
// own defaults first.
TEST(Layout20, FieldLookupIgnoresCase)
{
    CGeneric2012ContactInfo layout;
    layout.Init();
    EXPECT_EQ(layout.FindFieldIndex("sms subscription"), 14);
    EXPECT_EQ(layout.FindFieldIndex("Recall Date"), -1);
    // The outputs are seeded with 7, a value no field here has, so an output the lookup leaves
    // unwritten can be seen.
    int type = 7, column = 7;
    layout.GetFieldTypeAndColumn("gender", type, column);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(column, 0);
    type = column = 7;
    layout.GetFieldTypeAndColumn("SMS Quota", type, column);
    EXPECT_EQ(type, 7); // a missing field leaves the outputs alone
    EXPECT_EQ(column, 7);
}

// Layout 20 builds the 2012 layout, and 0 and 22 fall back to the generic one. The same names sit
// at other places there: "sms subscription" is field 11 instead of 14, and "Remarks 1" is text
// column 9 instead of 19. Code must therefore look fields up by name, not by a fixed index.
TEST(Layout, FactoryBuildsLayout20OrTheDefault)
{
    EXPECT_NE(dynamic_cast<CGeneric2012ContactInfo *>(CreateLayout(20).get()), nullptr);
    for (int number : {0, 22})
        EXPECT_NE(dynamic_cast<CGenericContactInfo *>(CreateLayout(number).get()), nullptr)
            << number;
    CGenericContactInfo generic;
    generic.Init();
    EXPECT_EQ(generic.FieldCount, 15);
    EXPECT_EQ(generic.FindFieldIndex("sms subscription"), 11);
    int type = 0, column = 0;
    generic.GetFieldTypeAndColumn("Remarks 1", type, column);
    EXPECT_EQ(column, 9);
}

// Validation reads the area-code settings of a running engine.
class LayoutValidation : public vexa::test::AddrBkTest
{
};

// Mobile clean-up in layout 20 keeps only the digits and puts "+" and a code in front. "1 23"
// becomes "+65123". In "(6) 1-23" the bracketed 6 is taken as the code, giving "+6123". In "6 5 1"
// the leading 65 is not taken as a code, so "+65" is added to "651". "123.0" loses its ".0". With
// IncludeAreaCode 0, "1 23" becomes just "123".
TEST_F(LayoutValidation, Layout20MobileAndColumnCleanUp)
{
    auto engine = Start();
    // valid defaults to 1, so only the rows that are refused carry a fourth value.
    const struct
    {
        QString mobile;
        int includeAreaCode;
        QString expected;
        int valid = 1;
    } cases[] = {
        {"1 23", 1, "+65123"},
        {"(6) 1-23", 1, "+6123"},
        {"+6 1 23", 1, "+6123"},
        {"6 5 1", 1, "+65651"},
        {"123.0", 1, "+65123"},
        {"1 23", 0, "123"},
        {"", 1, ""},
        // No subscriber digits: a header cell or a country code alone is no mobile.
        {"abc", 1, "+65", 0},
        {"abc", 0, "", 0},
        {"Mobile Number", 1, "+65", 0},
        {"+65", 1, "+65", 0},
        {"(65)", 1, "+65", 0},
    };
    for (const auto &c : cases) {
        // Validate reads IncludeAreaCode from the engine on each call, so each case sets it first.
        // It is set back to 1 after the loop for the checks that follow.
        engine->IncludeAreaCode = c.includeAreaCode;
        CUser contact = Contact("Tan", c.mobile);
        QString error;
        EXPECT_EQ(engine->ContactInfo->Validate(contact, error), c.valid) << c.mobile.toStdString();
        EXPECT_EQ(contact.ContactInfoStr[1], c.expected) << c.mobile.toStdString();
        EXPECT_EQ(error, c.valid ? "" : "Mobile phone number is invalid!")
            << c.mobile.toStdString();
    }
    engine->IncludeAreaCode = 1;

    // Columns 4, 5 and 24 each lose one trailing ".0": "12.0" becomes "12", ".0" becomes "" and
    // "1.0.0" becomes "1.0". "12.00" and "0" end in no ".0" and stay as they are.
    CUser contact = Contact(" ", "");
    for (auto [i, text] : {std::pair{4, "12.0"}, {5, ".0"}, {6, "12.00"}, {7, "0"}, {24, "1.0.0"}})
        contact.ContactInfoStr[size_t(i)] = text;
    QString error;
    EXPECT_EQ(engine->ContactInfo->Validate(contact, error), 1) << "a name of one blank is a name";
    EXPECT_EQ(contact.ContactInfoStr[4], "12");
    EXPECT_EQ(contact.ContactInfoStr[5], "");
    EXPECT_EQ(contact.ContactInfoStr[6], "12.00");
    EXPECT_EQ(contact.ContactInfoStr[7], "0");
    EXPECT_EQ(contact.ContactInfoStr[24], "1.0");

    // The name check refuses the contact before any column is rewritten, so column 4 keeps its
    // "12.0" and column 1 gets no code.
    CUser nameless = Contact("", "123");
    nameless.ContactInfoStr[4] = "12.0";
    EXPECT_EQ(engine->ContactInfo->Validate(nameless, error), 0);
    EXPECT_EQ(error, "Please enter a full name!");
    EXPECT_EQ(nameless.ContactInfoStr[4], "12.0") << "a refused contact is left as it was";
    EXPECT_EQ(nameless.ContactInfoStr[1], "123");
}

// The default layout refuses blanks, hyphens, a second "+" and a code with no digits after it. It
// still writes the rewritten text into column 1, for example "1 23" becomes "+651 23" and is then
// refused. A number already starting with "+" is kept as typed, and an empty name is refused with
// its own message before the mobile is touched.
TEST_F(LayoutValidation, DefaultLayoutIsStrict)
{
    auto engine = Start();
    CGenericContactInfo layout;
    // The layout is given the engine whose area-code settings Validate reads, before Init, as in
    // every test here.
    layout.SetAddressBook(engine.get());
    layout.Init();
    const struct
    {
        QString name, mobile;
        int valid;
        QString expected, error;
    } cases[] = {
        {"Tan", "123", 1, "+65123", ""},
        {"Tan", "91234567", 1, "+6591234567", ""},
        {"Tan", "+6591234567", 1, "+6591234567", ""},
        {"Tan", "1 23", 0, "+651 23", "Mobile phone number is invalid!"},
        {"Tan", "9123-4567", 0, "+659123-4567", "Mobile phone number is invalid!"},
        {"Tan", "+65+123", 0, "+65+123", "Mobile phone number is invalid!"},
        {"Tan", "Mobile Number", 0, "Mobile Number", "Mobile phone number is invalid!"},
        {"Tan", "+65", 0, "+65", "Mobile phone number is invalid!"},
        {"Tan", "", 1, "", ""},
        {"", "1 23", 0, "1 23", "Please enter a Contact name!"},
    };
    for (const auto &c : cases) {
        CUser contact = Contact(c.name, c.mobile);
        QString error;
        EXPECT_EQ(layout.Validate(contact, error), c.valid) << c.mobile.toStdString();
        EXPECT_EQ(contact.ContactInfoStr[1], c.expected) << c.mobile.toStdString();
        EXPECT_EQ(error, c.error) << c.mobile.toStdString();
    }
}

// Numbers written the way the area code's country writes them get its code as that country
// reads them; a layout that refuses blanks and hyphens still refuses them.
TEST_F(LayoutValidation, NationalNumbersOfTheAreaCodesCountry)
{
    auto engine = Start();
    CGenericContactInfo strict;
    strict.SetAddressBook(engine.get());
    strict.Init();
    // An empty expected value marks a refusal. In that case only the error is compared, not the
    // strict layout's column.
    const QString refused; // the strict layout's mobile is not looked at when it refuses
    const struct
    {
        const char *areaCode;
        QString typed;
        QString lenient; // layout 20
        QString strict;  // the default layout; empty: refused
    } cases[] = {
        {"+46", "0701234567", "+46701234567", "+46701234567"},
        {"+46", "070 333 44 55", "+46703334455", refused},
        {"+46", "070-333 44 55", "+46703334455", refused},
        {"+46", "0046701234567", "+46701234567", "+46701234567"},
        {"+44", "07700 900123", "+447700900123", refused},
        {"+39", "3123456789", "+393123456789", "+393123456789"},
        {"+1", "(212) 555-0100", "+12125550100", refused},
        {"+65", "91234567", "+6591234567", "+6591234567"},
        // A bracket first still writes a country code where the digits are no valid number of
        // the area code's country.
        {"+65", "(44) 7700 900123", "+447700900123", refused},
        {"+65", "(65) 9123 4567", "+6591234567", refused},
        {"+46", "0701ABC", "+460701", refused}, // letters are no digits, in either layout
        // A "+" number loses the trunk prefix written after its code, as the library reads it;
        // what the library cannot read keeps every digit.
        {"+65", "+44 (0)7700 900123", "+447700900123", refused},
        {"+65", "+49 (0)151 23456789", "+4915123456789", refused},
        {"+46", "+46 70 123 45 67", "+46701234567", refused},
        {"+65", "+999 (0)123", "+9990123", refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.areaCode) + " " + c.typed.toStdString());
        // Both layouts read DefaultAreaCode from the engine on each call. For example, with "+46",
        // "0701ABC" keeps only its digits "0701", which is no readable Swedish number, so its
        // trunk zero stays and the result is "+460701".
        engine->DefaultAreaCode = c.areaCode;
        CUser contact = Contact("Tan", c.typed);
        QString error;
        EXPECT_EQ(engine->ContactInfo->Validate(contact, error), 1);
        EXPECT_EQ(contact.ContactInfoStr[1], c.lenient);
        // The contact is built again because the first Validate already rewrote column 1.
        contact = Contact("Tan", c.typed);
        EXPECT_EQ(strict.Validate(contact, error), c.strict.isEmpty() ? 0 : 1);
        if (!c.strict.isEmpty())
            EXPECT_EQ(contact.ContactInfoStr[1], c.strict);
        else
            EXPECT_EQ(error, "Mobile phone number is invalid!");
    }
}

// A line holds at most 35 characters. Six "abcde " words make 36, so five go on the first line and
// one on the second. A word too long for any line is cut into pieces of 34, so 80 x's become 34,
// 34 and 12. An empty address still gives one empty line, not an empty list.
TEST(LabelAddress, WrapsWholeWordsAndBreaksLongWords)
{
    EXPECT_EQ(Wrap1029Address(QString(35, 'a')), QStringList{QString(35, 'a')});
    const QString sixWords = QString("abcde ").repeated(6); // 36 characters
    EXPECT_EQ(Wrap1029Address(sixWords), QStringList({QString("abcde ").repeated(5), "abcde "}));
    // A word that alone does not fit any line is broken hard instead of looping forever.
    const QStringList broken = Wrap1029Address(QString(80, 'x'));
    EXPECT_EQ(broken, QStringList({QString(34, 'x'), QString(34, 'x'), QString(12, 'x')}));
    EXPECT_EQ(Wrap1029Address("12 " + QString(40, 'y')),
              QStringList({"12 ", QString(34, 'y'), QString(6, 'y')}));
    EXPECT_EQ(Wrap1029Address(""), QStringList{""});
}

// ChoiceText checks the index against the list on both sides: -1, one past the end and a huge
// index all read as "".
TEST(Layout, ChoiceOutsideTheListReadsEmpty)
{
    CContactField gender("Gender", FieldChoice, 0, {"Male", "Female"});
    EXPECT_EQ(CContactInfo::ChoiceText(gender, 1), "Female");
    EXPECT_EQ(CContactInfo::ChoiceText(gender, -1), "");
    EXPECT_EQ(CContactInfo::ChoiceText(gender, 2), "");
    EXPECT_EQ(CContactInfo::ChoiceText(gender, 1000000), "");
}
