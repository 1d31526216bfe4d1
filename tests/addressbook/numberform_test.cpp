// Numbers are typed, imported and scheduled the way each country writes them at home. Put the
// country code in front of "0701234567" as it stands and the SMS goes to "+460701234567", a
// number that does not exist; so the trunk prefix and the international prefix must be read as
// the country writes them, while what the library cannot read keeps the plain rule the stored
// numbers and the shipped "+65" were made with.
#include "addressbook/numberform.h"

#include <gtest/gtest.h>

using namespace vexa::addressbook;
using namespace Qt::Literals::StringLiterals;

// Failures show the numbers as text.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

TEST(NumberForm, NationalNumbersBecomeInternational)
{
    const struct
    {
        const char *areaCode;
        QString typed;
        QString international;
    } cases[] = {
        {"+46", "0701234567", "+46701234567"},     // trunk prefix dropped
        {"+46", "070 333 44 55", "+46703334455"},  // blanks as written at home
        {"+46", "0046701234567", "+46701234567"},  // the international prefix
        {"+44", "07700 900123", "+447700900123"},  // the library does not hold it valid
        {"+39", "3123456789", "+393123456789"},    // a country without a trunk prefix
        {"+1", "(212) 555-0100", "+12125550100"},  // the United States' brackets
        {"+65", "91234567", "+6591234567"},        // the shipped code: today's result
        {"+65", "6591234567", "+6591234567"},      // its code written without "+"
        {"+65", "00146701234567", "+46701234567"}, // a Swede dialled from Singapore
        {" +46 ", "0701234567", "+46701234567"},   // blanks around the setting
        {"+46", "+460701234567", "+460701234567"}, // a "+" number is never rewritten
        // What the library cannot read for that country keeps the code put in front.
        {"+46", "abc", "+46abc"},
        {"+46", "", "+46"},
        {"+46", "00", "+4600"},
        {"+999", "0701234567", "+9990701234567"}, // a code of no country
        {"+800", "12345678", "+80012345678"},     // a code of no single country
        {"", "0701234567", "0701234567"},         // no code set
    };
    for (const auto &c : cases)
        EXPECT_EQ(InternationalNumber(c.typed, c.areaCode), c.international)
            << c.areaCode << " " << c.typed.toStdString();
}

TEST(NumberForm, PlusNumbersAreWrittenAsTheLibraryReadsThem)
{
    const struct
    {
        QString written;
        QString international;
    } cases[] = {
        // Many businesses print the trunk prefix in brackets after the country code.
        {"+44 (0)7700 900123", "+447700900123"}, // a range for fiction: read, though not valid
        {"+49 (0)151 23456789", "+4915123456789"},
        {"+46 70 123 45 67", "+46701234567"},
        {"+460701234567", "+46701234567"},
        {"+390612345678", "+390612345678"}, // Italy keeps its leading zero
        // What the library cannot read keeps its text.
        {"+999 123", "+999 123"}, // a code of no country
        {"+46", "+46"},
        {"+", "+"},
        {"0701234567", "0701234567"}, // no "+"
    };
    for (const auto &c : cases)
        EXPECT_EQ(InternationalForm(c.written), c.international) << c.written.toStdString();
}

// What is typed into a send window goes out, is checked for its contact's subscription and
// finds its contact in one form; a short code the library holds no number of the country, such
// as a service's "1234", goes out as typed.
TEST(NumberForm, TypedRecipientNumbers)
{
    const struct
    {
        const char *areaCode;
        bool includeAreaCode;
        QString typed;
        QString sent;
    } cases[] = {
        {"+46", true, "0703334455", "+46703334455"},
        {"+46", true, "070-333 44 55", "+46703334455"},
        {"+46", true, " (070) 333.44.55 ", "+46703334455"},
        {"+46", true, "0044 7700 900124", "+447700900124"}, // dialled abroad from Sweden
        {"+44", true, "07700 900124", "+447700900124"},
        {"+46", true, "+44 (0)7700 900123", "+447700900123"},
        {"+46", false, "+44 (0)7700 900123", "+447700900123"},
        {"+46", false, "070-333 44 55", "0703334455"}, // no area code wanted
        {"+46", true, "1234", "1234"},                 // a short code
        {"+46", true, "12 34", "1234"},
        {"+44", true, "1234", "1234"}, // a number only within its own area
        {"+65", true, "91234567", "+6591234567"},
        {"", true, "0703334455", "0703334455"}, // no area code set
        // A slash after the area code, as German-speaking countries write a number, and the
        // dashes and spaces typographic text puts between digits.
        {"+49", true, "0151/23456789", "+4915123456789"},
        {"+49", true, "0151 / 234 567 89", "+4915123456789"},
        {"+46", true, u"070\u2013333 44 55"_s, "+46703334455"},           // en dash
        {"+46", true, u"070\u2014333\u221244\u201155"_s, "+46703334455"}, // em, minus, nb hyphen
        {"+46", true, u"070\u2012333\u201044 55"_s, "+46703334455"},      // figure dash, hyphen
        {"+46", true, u"070\u00A0333\u202F44\u200955"_s, "+46703334455"}, // no-break, thin
        {"+46", true, u"+46\u00A070\u2013333 44 55"_s, "+46703334455"},
        {"+49", true, u"0151\u20132345 6789"_s, "+4915123456789"},
        // Two numbers with a slash between them are no one number: they stay as typed, and the
        // send refuses them as not valid.
        {"+46", true, "0703334455/56", "0703334455/56"},
        {"+46", true, " 070-333 44 55 / 56 ", "070-333 44 55 / 56"},
        {"+46", false, "0703334455/56", "0703334455/56"},
        {"+46", true, "+46 70 333 44 55/56", "+46 70 333 44 55/56"},
        // Letters are no digits: the text goes as typed, less its separators, and the send
        // says it is no number.
        {"+46", true, "070-333 44 55 x", "0703334455x"},
        {"+46", true, "07O3334455", "07O3334455"}, // a letter O among the digits
        {"+49", true, "0151/2345678O", "01512345678O"},
        {"+46", true, "+46 70 FLOWERS", "+4670FLOWERS"},
        {"+46", true, " - ", ""},
        {"+46", true, "+", "+"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TypedNumber(c.typed, c.areaCode, c.includeAreaCode), c.sent)
            << c.areaCode << " " << c.includeAreaCode << " " << c.typed.toStdString();
}

TEST(NumberForm, AnyInputIsReadSafely)
{
    // The library alone takes minutes over 100,000 digits.
    const QString digits(100000, QLatin1Char('7'));
    EXPECT_EQ(InternationalNumber(digits, "+46"), "+46" + digits) << "too long to be a number";
    EXPECT_EQ(NationalNumber("+46" + digits, "+46"), digits);
    EXPECT_EQ(SubscriberNumber(digits, "+46"), digits);
    EXPECT_FALSE(IsValidNationalNumber(digits, "+46"));
    EXPECT_EQ(InternationalForm("+46" + digits), "+46" + digits);
    EXPECT_EQ(TypedNumber(digits, "+46", true), digits);
    const QString nasty[] = {QString(100000, QChar(0xD800)), QString(3, QChar(0)),
                             QString(20000, QLatin1Char('a')), QString(250, QLatin1Char('7')),
                             QStringLiteral("tel:;;;++--(("), QStringLiteral("٠٧٠١٢٣٤٥٦٧")};
    for (const QString &text : nasty) {
        (void)InternationalNumber(text, "+46");
        (void)NationalNumber("+" + text, "+46");
        (void)SubscriberNumber(text, "+46");
        (void)IsValidNationalNumber(text, "+46");
        (void)InternationalForm("+" + text);
        (void)TypedNumber(text, "+46", true);
    }
}

TEST(NumberForm, BracketsAreANationalNumberOnlyWhereValid)
{
    EXPECT_TRUE(IsValidNationalNumber("2125550100", "+1"));
    EXPECT_TRUE(IsValidNationalNumber("6591234567", "+65")) << "the code itself, then a mobile";
    EXPECT_FALSE(IsValidNationalNumber("447700900123", "+65"));
    EXPECT_FALSE(IsValidNationalNumber("65", "+65"));
    EXPECT_FALSE(IsValidNationalNumber("+12125550100", "+1")) << "not written the national way";
    EXPECT_FALSE(IsValidNationalNumber("0046701234567", "+65")) << "valid, but a Swedish number";
}

TEST(NumberForm, TheCodeComesOffAsTheCountryWritesItsNumbers)
{
    const struct
    {
        const char *areaCode;
        QString stored;
        QString national;
        bool foreign;
    } cases[] = {
        {"+46", "+46701234567", "0701234567", false},
        {"+46", "+460701234567", "0701234567", false}, // stored before the rule: mended
        {"+44", "+447700900123", "07700900123", false},
        {"+65", "+6591234567", "91234567", false},
        {"+1", "+12125550100", "2125550100", false},
        {"+46", "+6591234567", "", true},
        {"+65", "+65", "", false},           // the code alone
        {"+999", "+9991234", "1234", false}, // no country: the code's text comes off
        {"+999", "+6591234567", "", true},
        {"", "+6591234567", "", true},
        {"+46", "0701234567", "0701234567", false}, // without "+" as it stands
    };
    for (const auto &c : cases) {
        bool foreign = !c.foreign;
        EXPECT_EQ(NationalNumber(c.stored, c.areaCode, &foreign), c.national)
            << c.areaCode << " " << c.stored.toStdString();
        EXPECT_EQ(foreign, c.foreign) << c.areaCode << " " << c.stored.toStdString();
    }
}

TEST(NumberForm, TheSubscriberDigitsOfANationalNumber)
{
    const struct
    {
        const char *areaCode;
        QString number;
        QString subscriber;
    } cases[] = {
        {"+46", "0701234567", "701234567"},
        {"+46", "701234567", "701234567"},
        {"+44", "07700900123", "7700900123"},
        {"+65", "91234567", "91234567"},
        {"+39", "0612345678", "0612345678"}, // Italy keeps its leading zero
        {"+46", "+46701234567", "+46701234567"},
        {"+46", "0046701234567", "701234567"},
        {"+65", "0046701234567", "0046701234567"}, // another country's: as it stands
        {"+46", "abc", "abc"},
        {"+46", "", ""},
        {"", "0701234567", "0701234567"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SubscriberNumber(c.number, c.areaCode), c.subscriber)
            << c.areaCode << " " << c.number.toStdString();
}

} // namespace
