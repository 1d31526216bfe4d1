/*
 * Writes the fields of an incoming SMS into an address-book contact. Execute splits the message
 * with the delimiter of value 6, reads the five mappings, picks the mobile number, loads the
 * contact holding it or starts a new one, and stores each mapped field through StoreField by the
 * layout field's type. It then validates and either updates or adds; a new contact may first get a
 * generated User ID from the address book's settings.
 */
#include "actionregistercontact.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/inifile.h"

#include <QLocale>
#include <array>

namespace {

// A date as the user writes it: the locale's short date format, else its long one.
QDate ReadDate(const QString &text)
{
    const QLocale locale;
    // Short format first, so a text readable both ways is taken in the short form.
    const QDate date = locale.toDate(text, QLocale::ShortFormat);
    return date.isValid() ? date : locale.toDate(text, QLocale::LongFormat);
}

// Stores one message field into the contact's column of the layout field.
void StoreField(CUser &contact, const CContactField &field, const QString &value)
{
    const unsigned column = unsigned(field.Column);
    switch (field.Type) {
    case FieldChoice:
        for (qsizetype choice = 0; choice < field.Choices.size(); ++choice)
            if (field.Choices[choice].compare(value, Qt::CaseInsensitive) == 0) {
                contact.SetIntColumn(long(choice), column);
                return;
            }
        return; // no choice of that text: the column stays as it was
    case FieldDate: {
        const QDate date = ReadDate(value);
        const QDateTime day(date, QTime(0, 0));
        contact.SetDateColumn(date.isValid() ? &day : nullptr, column);
        return;
    }
    default:
        contact.SetStrColumn(value, column);
    }
}

} // namespace

QChar CActionRegisterContact::Delimiter(int value)
{
    return value == 1 ? u',' : value == 2 ? u';' : u' ';
}

QStringList CActionRegisterContact::SplitFields(const QString &text, QChar delimiter)
{
    QStringList fields;
    QString rest = text;
    // With a comma, "a, b,,c," gives "a", "b", "", "c": after the last comma rest is empty, so no
    // field is added; text past the tenth field is dropped.
    while (!rest.isEmpty() && fields.size() < MaxFields) {
        const qsizetype end = rest.indexOf(delimiter);
        if (end < 0) {
            fields << rest.trimmed();
            break;
        }
        fields << rest.left(end).trimmed();
        rest = rest.mid(end + 1);
    }
    return fields;
}

void CActionRegisterContact::Execute(const CAction &entry, SMS_RCV_ITEM &item,
                                     const QString &senderNumber)
{
    using vexa::platform::IniFile;
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CBaseAddrBkManager *addressBook = handler->GetAddressBookManager();
    if (!addressBook)
        return;
    const QStringList fields
        = SplitFields(item.Message, Delimiter(IniFile::ParseInt(entry.Param(Mappings))));
    std::array<int, Mappings> mapping{};
    for (int n = 0; n < Mappings; ++n)
        mapping[size_t(n)] = IniFile::ParseInt(entry.Param(n));

    // Layout field 1 is the mobile number in every layout.
    QString mobile = senderNumber;
    for (int n = 0; n < Mappings; ++n)
        if (mapping[size_t(n)] == 1) {
            // A message too short for that field gives an empty number, because value returns an
            // empty string past the end.
            mobile = fields.value(n);
            break;
        }

    CUser contact;
    long userID = 0;
    const bool exists = addressBook->FindUserIDByMobile(userID, mobile);
    if (exists) {
        addressBook->GetContact(userID, contact);
        // A contact found by a number from the message body is changed only when its stored mobile
        // matches the real sender.
        if (!CBaseAddrBkManager::IsSameMobile(contact.ContactInfoStr[1], senderNumber)) {
            handler->Log(CDebugTool::Attention,
                         QStringLiteral("Register Contact: %1 names the number of contact %2, "
                                        "which is not the sender's; nothing changed")
                             .arg(senderNumber)
                             .arg(userID));
            return;
        }
    } else {
        contact.ContactInfoStr[1] = mobile;
    }

    const CContactInfo *layout = addressBook->ContactInfo.get();
    for (int n = 0; n < Mappings; ++n) {
        const int index = mapping[size_t(n)];
        // Each index is checked against the layout, so a mapping past its fields, or no layout at
        // all, stores nothing for that message field.
        if (index != -1 && layout && index >= 0 && index < layout->Fields.size())
            StoreField(contact, layout->Fields[index], fields.value(n));
    }

    // The duplicate check of the validation may put another contact's ID into the contact: the
    // one written stays the one loaded.
    const long loadedID = contact.UserID;
    QString error;
    const bool valid = addressBook->ValidateContact(contact, error);
    contact.UserID = loadedID;
    if (!valid) {
        handler->Log(CDebugTool::Note,
                     QStringLiteral("Register Contact: the contact of %1 not stored: %2")
                         .arg(mobile, error));
        return;
    }
    if (exists) {
        addressBook->UpdateContact(contact);
        return;
    }
    if (addressBook->GetAutoInsertUserID() && layout) {
        const int field = layout->FindFieldIndex(QStringLiteral("User ID"));
        if (field >= 0)
            contact.SetStrColumn(
                addressBook->GetUserIDIni()
                    + QString::number(addressBook->GetHighestID() + addressBook->GetUserIDOffset()),
                unsigned(layout->Fields[field].Column));
    }
    addressBook->AddContact(contact);
}
