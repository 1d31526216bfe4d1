#include "numberform.h"

#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <optional>

namespace vexa::addressbook {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const PhoneNumberUtil &Library()
{
    return *PhoneNumberUtil::GetInstance();
}

bool AllDigits(QStringView text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The calling code of an area code such as "+46" (blanks around it and the "+" optional), 0 when
// the text is none.
int CallingCode(const QString &areaCode)
{
    QStringView digits = QStringView(areaCode).trimmed();
    if (digits.startsWith(u'+'))
        digits = digits.sliced(1);
    if (digits.size() > 3 || !AllDigits(digits))
        return 0;
    return digits.toInt();
}

// The country the library reads numbers of that calling code for ("SE" for 46, the main country
// of a shared code: "US" for 1), or none.
std::optional<std::string> RegionOf(int callingCode)
{
    if (callingCode <= 0)
        return std::nullopt;
    std::string region;
    Library().GetRegionCodeForCountryCode(callingCode, &region);
    if (region.empty() || region == "ZZ")
        return std::nullopt;
    return region;
}

// Longer text is no number to the library (its own input limit), and the library's time grows
// with the square of the length: 20,000 digits take it seconds. Such text is refused before it.
constexpr qsizetype MaxNumberText = 250;

// The number as the library reads it for that country; none where it cannot. Input of any
// length and content is safe: what is too long or holds no number is refused.
std::optional<PhoneNumber> Read(const QString &number, const std::string &region)
{
    if (number.size() > MaxNumberText)
        return std::nullopt;
    PhoneNumber parsed;
    if (Library().Parse(number.toStdString(), region, &parsed) != PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    return parsed;
}

// A national number (no "+") of the area code's country as the library reads it.
std::optional<PhoneNumber> ReadNational(const QString &number, const QString &areaCode)
{
    if (number.startsWith(u'+'))
        return std::nullopt;
    const auto region = RegionOf(CallingCode(areaCode));
    return region ? Read(number, *region) : std::nullopt;
}

QString DigitsOf(const std::string &text)
{
    QString digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits += QLatin1Char(c);
    return digits;
}

// Blanks include the non-breaking, thin and narrow no-break spaces typographic text puts between
// digit groups; the dashes are every dash (en, em, figure dash, non-breaking hyphen, ...) and the
// minus sign, which such text puts where "-" was typed.
bool IsNumberSeparator(QChar c)
{
    return c.isSpace() || c.category() == QChar::Punctuation_Dash || c == u'\u2212' || c == u'.'
           || c == u'/' || c == u'(' || c == u')';
}

} // namespace

QString InternationalNumber(const QString &number, const QString &areaCode)
{
    if (number.startsWith(u'+'))
        return number;
    const auto parsed = ReadNational(number, areaCode);
    if (!parsed)
        return areaCode + number;
    std::string international;
    Library().Format(*parsed, PhoneNumberUtil::E164, &international);
    return QString::fromStdString(international);
}

QString InternationalForm(const QString &number)
{
    if (!number.startsWith(u'+'))
        return number;
    // The region is unused: the number names its country itself.
    const auto parsed = Read(number, "ZZ");
    if (!parsed)
        return number;
    std::string international;
    Library().Format(*parsed, PhoneNumberUtil::E164, &international);
    return QString::fromStdString(international);
}

bool IsPossibleDialledNumber(const QString &number, const QString &areaCode)
{
    const auto parsed = ReadNational(number, areaCode);
    return parsed && Library().IsPossibleNumberWithReason(*parsed) == PhoneNumberUtil::IS_POSSIBLE;
}

QString WithoutSeparators(const QString &number)
{
    QString packed;
    for (const QChar c : number)
        if (!IsNumberSeparator(c))
            packed += c;
    return packed;
}

namespace {

// Whether the library holds the text (digits, "+" and digits for another country) a valid number
// of the area code's country, or of the country it names.
bool IsValidTyped(const QString &number, const QString &areaCode)
{
    if (number.startsWith(u'+')) {
        const auto parsed = Read(number, "ZZ");
        return parsed && Library().IsValidNumber(*parsed);
    }
    const auto parsed = ReadNational(number, areaCode);
    return parsed && Library().IsValidNumber(*parsed);
}

// Whether the separators of a typed text join two numbers into one that no country has: a
// separator follows a whole valid number and more digits follow it ("0703334455/56", two numbers
// sharing their first digits), and the joined digits are no valid number. Where a number is
// written in groups ("0151/23456789", "07700 900124"), the digits before a separator are no
// number of their own, and the joined number is read as before.
bool JoinsTwoNumbers(const QString &typed, const QString &packed, const QString &areaCode)
{
    if (!packed.startsWith(u'+') && !RegionOf(CallingCode(areaCode)))
        return false; // no country to judge by
    if (IsValidTyped(packed, areaCode))
        return false;
    QString before;       // what was typed up to a separator, less the separators
    qsizetype judged = 0; // its length when last judged: once for a run of separators
    for (const QChar c : typed) {
        if (!IsNumberSeparator(c)) {
            before += c;
            continue;
        }
        if (before.size() > judged && before.size() < packed.size()
            && IsValidTyped(before, areaCode))
            return true;
        judged = before.size();
    }
    return false;
}

} // namespace

QString TypedNumber(const QString &typed, const QString &areaCode, bool includeAreaCode)
{
    const QString packed = WithoutSeparators(typed);
    // Only digits are read: the library takes letters for keypad digits and reads past stray
    // text, which would send to a number nobody typed.
    const bool international = packed.startsWith(u'+');
    if (!AllDigits(QStringView(packed).sliced(international ? 1 : 0)))
        return packed;
    // Two numbers joined stay as typed, so the send refuses them as no number at once.
    if (packed.size() <= MaxNumberText && JoinsTwoNumbers(typed, packed, areaCode))
        return typed.trimmed();
    if (international)
        return InternationalForm(packed);
    if (includeAreaCode && IsPossibleDialledNumber(packed, areaCode))
        return InternationalNumber(packed, areaCode);
    return packed;
}

bool IsValidNationalNumber(const QString &number, const QString &areaCode)
{
    const auto parsed = ReadNational(number, areaCode);
    return parsed && parsed->country_code() == CallingCode(areaCode)
           && Library().IsValidNumber(*parsed);
}

QString NationalNumber(const QString &number, const QString &areaCode, bool *foreign)
{
    if (foreign)
        *foreign = false;
    if (!number.startsWith(u'+'))
        return number;
    const int callingCode = CallingCode(areaCode);
    if (const auto region = RegionOf(callingCode)) {
        if (auto parsed = Read(number, *region)) {
            if (parsed->country_code() != callingCode) {
                if (foreign)
                    *foreign = true;
                return {};
            }
            parsed->clear_extension();
            std::string national;
            Library().Format(*parsed, PhoneNumberUtil::NATIONAL, &national);
            return DigitsOf(national);
        }
    }
    // Unreadable for the library: the area code's text comes off where it leads the number.
    if (areaCode.isEmpty() || !number.startsWith(areaCode)) {
        if (foreign)
            *foreign = true;
        return {};
    }
    return number.mid(areaCode.size());
}

QString SubscriberNumber(const QString &number, const QString &areaCode)
{
    const auto parsed = ReadNational(number, areaCode);
    if (!parsed || parsed->country_code() != CallingCode(areaCode))
        return number;
    std::string significant;
    Library().GetNationalSignificantNumber(*parsed, &significant);
    return QString::fromStdString(significant);
}

} // namespace vexa::addressbook
