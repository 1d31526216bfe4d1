/*
 * Implements the table-driven layout. The constructor keeps the spec and sets the label flags from
 * it, and Init declares the spec's fields. Validate checks and normalises a contact by the spec's
 * variant, and PrintLabel draws one of the given label designs for a stored contact. Every
 * behaviour comes from the spec and the label set, so subclasses only supply those.
 */
#include "tablecontactinfo.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/mobilecheck.h"

// Keeps a reference, not a copy, so the spec must outlive this object; the function-local statics
// the layouts return satisfy that.
CTableContactInfo::CTableContactInfo(const LayoutSpec &definition,
                                     vexa::addressbook::labels::LabelSet labels)
    : m_spec(definition), m_labels(std::move(labels))
{
    SetLabelFlags(definition.label1035, definition.label1012, definition.label1029Simple,
                  definition.label1029Full);
}

int CTableContactInfo::Init()
{
    DeclareFields(m_spec.fields);
    return CContactInfo::Init();
}

namespace {

// 1 when the cleaned mobile names a subscriber, else 0 with the message.
int NamesSubscriber(const QString &mobile, const QString &areaCode, int includeAreaCode,
                    QString &error)
{
    if (!vexa::addressbook::IsOnlyCountryCode(mobile, areaCode, includeAreaCode != 0))
        return 1;
    error = vexa::addressbook::MobileInvalidText;
    return 0;
}

bool FailsCommaCheck(const QString &text, const char *message, QString &error)
{
    if (text.isEmpty() || !text.contains(QLatin1Char(',')))
        return false;
    error = QLatin1String(message);
    return true;
}

} // namespace

int CTableContactInfo::Validate(CUser &contact, QString &error) const
{
    // These are references into the contact, so the normalising steps below change the stored name
    // and mobile in place.
    QString &name = contact.ContactInfoStr[0];
    QString &mobile = contact.ContactInfoStr[1];
    if (name.isEmpty()) {
        error = QLatin1String(m_spec.nameMessage);
        return 0;
    }
    // Full and Decimal return from inside the switch and never reach the strict mobile check at
    // the end; the other variants break to it. An empty mobile passes in every variant.
    switch (m_spec.variant) {
    case ValidationVariant::Full:
        CutTrailingPointZero(contact);
        if (mobile.isEmpty())
            return 1;
        CleanMobileLeniently(mobile);
        return NamesSubscriber(mobile, DefaultAreaCode(), IncludeAreaCode(), error);
    case ValidationVariant::Decimal:
        if (mobile.isEmpty())
            return 1;
        // Cuts at the first dot, so "91234567.0" becomes "91234567" before the lenient clean-up.
        if (const qsizetype point = mobile.indexOf(QLatin1Char('.')); point >= 0)
            mobile.truncate(point);
        CleanMobileLeniently(mobile);
        return NamesSubscriber(mobile, DefaultAreaCode(), IncludeAreaCode(), error);
    case ValidationVariant::FirstName:
        if (contact.ContactInfoStr[2].isEmpty()) {
            error = QStringLiteral("Please enter a First Name!");
            return 0;
        }
        break;
    case ValidationVariant::Comma:
        if (FailsCommaCheck(name, "Contact name should not contain comma sign!", error)
            || FailsCommaCheck(mobile, "Mobile number should not contain comma sign!", error))
            return 0;
        for (const CommaCheck &check : m_spec.commaChecks)
            if (FailsCommaCheck(contact.ContactInfoStr[check.column], check.message, error))
                return 0;
        break;
    case ValidationVariant::Strict:
        break;
    }
    if (mobile.isEmpty())
        return 1;
    return CheckMobileStrictly(mobile, error) ? 1 : 0;
}

void CTableContactInfo::PrintLabel(vexa::platform::IPrintCanvas &canvas, long userID, int labelType,
                                   int labelPosition) const
{
    // An out-of-range label type or an empty design slot prints nothing.
    if (labelType < 0 || labelType >= int(m_labels.size()) || !m_labels[size_t(labelType)])
        return;
    // A UserID that no contact has prints the captions of an empty contact.
    CUser contact;
    contact.Reset();
    // Without an address book the contact stays reset, so the label prints an empty contact's
    // captions.
    if (AddressBook())
        AddressBook()->GetContact(userID, contact);
    vexa::addressbook::labels::PrintLabelDesign(canvas, *m_labels[size_t(labelType)], contact,
                                                labelPosition, *this);
}
