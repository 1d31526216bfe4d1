#include "contactinfo.h"

#include "baseaddrbkmanager.h"
#include "mobilecheck.h"
#include "numberform.h"

#include <algorithm>

int CContactInfo::Init()
{
    Label1029XPos = m_addrBk ? m_addrBk->GetLabel1029XPos() : 0;
    return SearchContact.LoadSearchAlgos([this](const QString &text) {
        if (m_addrBk)
            m_addrBk->Log(2, text);
    });
}

int CContactInfo::Validate(CUser &, QString &) const
{
    return 1;
}

int CContactInfo::FindFieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < Fields.size(); ++i)
        if (QString::compare(Fields[i].Name, name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void CContactInfo::GetFieldTypeAndColumn(const QString &name, int &type, int &column) const
{
    const int index = FindFieldIndex(name);
    if (index < 0)
        return;
    type = Fields[index].Type;
    column = Fields[index].Column;
}

QString CContactInfo::ChoiceText(const CContactField &field, long index)
{
    return index >= 0 && index < field.Choices.size() ? field.Choices[index] : QString();
}

void CContactInfo::DeclareFields(const std::vector<FieldSpec> &fields)
{
    int next[3] = {0, 0, 0};
    for (const CContactField &field : std::as_const(Fields))
        next[field.Type] = std::max(next[field.Type], field.Column + 1);
    for (const FieldSpec &definition : fields) {
        CContactField field(QLatin1String(definition.name), definition.type,
                            next[definition.type]++, definition.choices);
        field.Lines = definition.lines;
        field.Searchable = definition.searchable;
        Fields.append(field);
    }
    FieldCount = int(Fields.size());
}

QString CContactInfo::DefaultAreaCode() const
{
    return m_addrBk ? m_addrBk->GetDefaultAreaCode() : QStringLiteral("+65");
}

int CContactInfo::IncludeAreaCode() const
{
    return m_addrBk ? m_addrBk->GetIncludeAreaCode() : 1;
}

void CContactInfo::PrefixAreaCode(QString &mobile) const
{
    if (IncludeAreaCode())
        mobile = vexa::addressbook::InternationalNumber(mobile, DefaultAreaCode());
}

void CContactInfo::CutTrailingPointZero(CUser &contact)
{
    for (QString &text : contact.ContactInfoStr)
        if (text.endsWith(QLatin1String(".0"), Qt::CaseInsensitive))
            text.chop(2);
}

void CContactInfo::CleanMobileLeniently(QString &mobile) const
{
    QString cleaned;
    for (qsizetype i = 0; i < mobile.size(); ++i) {
        const QChar c = mobile[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            cleaned += c;
        else if (i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('(')))
            cleaned += QLatin1Char('+');
    }
    // A bracket first stands for a country code ("(65) 9123 4567"), except where the digits are a
    // valid number of the area code's country written the way it writes them ("(212) 555-0100"
    // in the United States), which would otherwise become a number abroad.
    if (mobile.startsWith(QLatin1Char('(')) && IncludeAreaCode()
        && vexa::addressbook::IsValidNationalNumber(cleaned.mid(1), DefaultAreaCode()))
        cleaned.remove(0, 1);
    // A "+" number as the library reads it: "+44 (0)7700 900123" is printed by many businesses,
    // and the trunk prefix written after the country code is no digit of the number.
    mobile = vexa::addressbook::InternationalForm(cleaned);
    PrefixAreaCode(mobile);
}

namespace vexa::addressbook {

bool IsOnlyCountryCode(const QString &mobile, const QString &defaultAreaCode, bool includeAreaCode)
{
    const bool hasDigit = std::any_of(mobile.begin(), mobile.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    return !hasDigit || (includeAreaCode && mobile == defaultAreaCode);
}

} // namespace vexa::addressbook

bool CContactInfo::CheckMobileStrictly(QString &mobile, QString &error) const
{
    // A header cell or a country code alone names nobody.
    if (vexa::addressbook::IsOnlyCountryCode(mobile, DefaultAreaCode(), IncludeAreaCode() != 0)) {
        error = vexa::addressbook::MobileInvalidText;
        return false;
    }
    // Only digits and a leading "+" are taken, as typed (the library would read past blanks,
    // hyphens and letters) and once the area code is in front. A refused number gets the code
    // put in front as it stands, as the contact always showed it.
    const bool typedDigitsOnly = CBaseAddrBkManager::IsPhoneNumber(mobile);
    if (typedDigitsOnly)
        PrefixAreaCode(mobile);
    else if (IncludeAreaCode() && !mobile.startsWith(QLatin1Char('+')))
        mobile.prepend(DefaultAreaCode());
    if (!typedDigitsOnly || !CBaseAddrBkManager::IsPhoneNumber(mobile)) {
        error = vexa::addressbook::MobileInvalidText;
        return false;
    }
    return true;
}
