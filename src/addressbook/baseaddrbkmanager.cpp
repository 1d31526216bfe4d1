/*
 * Implements the part of the address book that does not depend on where contacts live:
 * AddressBook.ini settings, the contact-info layout and its special-field columns, validation and
 * mobile comparison. PrepareEngine runs LoadSettings, CreateContactInfo and MapSpecialFields in
 * that order and stops at the first nonzero code; ReleaseContactInfo undoes the layout step. Text
 * settings are swapped and copied under TextLock, while numeric ones are plain members that Store
 * writes straight through to the file.
 */
#include "baseaddrbkmanager.h"

#include "core/configmanager.h"
#include "layouts/layoutfactory.h"
#include "numberform.h"

#include <algorithm>

namespace {

const QString General = QStringLiteral("General");

} // namespace

// m_ownHost is declared before m_host, so it already exists when m_host is pointed at it.
CBaseAddrBkManager::CBaseAddrBkManager(IAddrBkHost *host)
    : m_ownHost(host ? nullptr : std::make_unique<StandaloneAddrBkHost>()),
      m_host(host ? host : m_ownHost.get())
{
}

CBaseAddrBkManager::~CBaseAddrBkManager() = default;

int CBaseAddrBkManager::LoadSettings()
{
    IniFileName = QStringLiteral("AddressBook.ini");
    const auto config = CConfigManager(IniFileName).TakeSnapshot();
    int include = 1, subscribe = 1, xPos = 0;
    // A nonzero reader code returns at once, before any setting member has changed.
    for (const auto &[key, defaultValue, target] :
         {std::tuple{QStringLiteral("IncludeAreaCode"), 1, &include},
          std::tuple{QStringLiteral("DefaultSMSSubscribe"), 1, &subscribe},
          std::tuple{QStringLiteral("Label1029XPos"), 0, &xPos}}) {
        if (const int code = config.ReadInt(General, key, defaultValue, *target))
            return code;
    }
    QString areaCode;
    if (const int code = config.ReadString(General, QStringLiteral("DefaultAreaCode"),
                                           QStringLiteral("+65"), areaCode))
        return code;
    IncludeAreaCode = include;
    DefaultSMSSubscribe = subscribe;
    Label1029XPos = xPos;
    DefImportDelimeter = config.Int(General, QStringLiteral("DefImportDelimeter"), 0);
    DuplicationCheck = config.Int(General, QStringLiteral("DuplicationCheck"), 0);
    SavedHighestID = config.Int(General, QStringLiteral("HighestID"), 0);
    SavedHighestGrpID = config.Int(General, QStringLiteral("HighestGrpID"), 0);
    AutoInsertUserID = config.Int(General, QStringLiteral("AutoInsertUserID"), 0);
    UserIDOffset = config.Int(General, QStringLiteral("UserIDOffset"), 0);
    // Only the three text settings take TextLock; the numeric ones above are assigned without it.
    std::lock_guard lock(TextLock);
    DefaultAreaCode = areaCode;
    SSName = config.String(General, QStringLiteral("SSName"));
    UserIDIni = config.String(General, QStringLiteral("UserIDIni"));
    return Ok;
}

int CBaseAddrBkManager::CreateContactInfo()
{
    // A null layout stops PrepareEngine with NoContactInfo; otherwise the layout's own Init result
    // is returned.
    ContactInfo = vexa::addressbook::CreateLayout(LayoutNumber);
    if (!ContactInfo)
        return NoContactInfo;
    ContactInfo->SetAddressBook(this);
    return ContactInfo->Init();
}

void CBaseAddrBkManager::MapSpecialFields()
{
    if (!ContactInfo)
        return;
    for (const auto &[name, column] :
         {std::pair{"Referrer Mobile", &ReferrerMobileColumn},
          std::pair{"Referrer ID", &ReferrerIDColumn},
          std::pair{"Membership Points", &MembershipPointsColumn},
          std::pair{"User ID", &UserIDColumn}, std::pair{"Date Added", &DateAddedColumn},
          std::pair{"Recall Date", &RecallDateColumn},
          std::pair{"SMS Subscription", &SMSSubscriptionColumn}}) {
        // Only the column is kept; the type goes to a scratch variable.
        int type = 0;
        ContactInfo->GetFieldTypeAndColumn(QLatin1String(name), type, *column);
    }
}

int CBaseAddrBkManager::PrepareEngine()
{
    if (const int code = LoadSettings())
        return code;
    if (const int code = CreateContactInfo())
        return code;
    MapSpecialFields();
    return Ok;
}

void CBaseAddrBkManager::ReleaseContactInfo()
{
    // A second call does nothing, since the pointer is already reset.
    if (ContactInfo) {
        ContactInfo->CleanUp();
        ContactInfo.reset();
    }
}

bool CBaseAddrBkManager::ValidateContact(CUser &contact, QString &error)
{
    error.clear();
    if (!ContactInfo)
        return true;
    // The duplicate check runs even after a failed validation and its result is ignored; it may
    // still fill error and the contact, but only the layout's verdict is returned.
    const bool valid = ContactInfo->Validate(contact, error) != 0;
    if (DuplicationCheck)
        CheckDuplicateMobile(contact, error);
    return valid;
}

bool CBaseAddrBkManager::IsContactValid(CUser &contact)
{
    QString scratch;
    return !ContactInfo || ContactInfo->Validate(contact, scratch) != 0;
}

QDateTime CBaseAddrBkManager::AddMonths(const QDateTime &date, int months)
{
    // Months are counted from January as 0. The 31st of January plus -2 gives total -2, adjusted
    // to remainder 10 and quotient -1: November of the year before, where day 31 is invalid, so
    // the 30th at midnight.
    const QDate from = date.date();
    const int total = from.month() - 1 + months;
    int quotient = total / 12, remainder = total % 12;
    // Integer division truncates toward zero, so a negative total leaves a negative remainder that
    // must be moved into the previous year.
    if (remainder < 0) { // months reaching back before January of the date's year
        remainder += 12;
        --quotient;
    }
    const int year = from.year() + quotient, month = remainder + 1;
    int day = from.day();
    // Only days above 28 are stepped back, turning a 31st into the last day of a shorter month.
    while (!QDate::isValid(year, month, day) && day > 28)
        --day;
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

long CBaseAddrBkManager::GetHighestID()
{
    return HighestID;
}

long CBaseAddrBkManager::GetHighestGrpID()
{
    return HighestGrpID;
}

bool CBaseAddrBkManager::IsSameMobile(const QString &a, const QString &b)
{
    // For "+6591234567" and "91234567", n is 8 and the last eight characters match; with a shorter
    // text of 7 or fewer characters the whole texts must be equal.
    const qsizetype n = std::min(a.size(), b.size());
    if (n > 7)
        return QStringView(a).right(n).compare(QStringView(b).right(n), Qt::CaseInsensitive) == 0;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool CBaseAddrBkManager::IsPhoneNumber(const QString &text)
{
    // A "+" alone or empty text leaves no digits and is not a number.
    const QStringView digits = QStringView(text).mid(text.startsWith(u'+') ? 1 : 0);
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
}

void CBaseAddrBkManager::WriteSetting(const char *key, const QString &value) const
{
    CConfigManager(IniFileName).WriteString(General, QLatin1String(key), value);
}

void CBaseAddrBkManager::StoreText(QString &member, const char *key, const QString &value)
{
    // The old text is released after the lock, so no reader waits on its free.
    QString old = value;
    {
        std::lock_guard lock(TextLock);
        member.swap(old);
    }
    // The file is written after TextLock is released, so readers never wait on it.
    WriteSetting(key, value);
}

QString CBaseAddrBkManager::GetDefaultAreaCode() const
{
    // A copy leaves the caller holding nothing a setter may replace.
    std::lock_guard lock(TextLock);
    return DefaultAreaCode;
}

QString CBaseAddrBkManager::GetSSName() const
{
    std::lock_guard lock(TextLock);
    return SSName;
}

QString CBaseAddrBkManager::GetUserIDIni() const
{
    std::lock_guard lock(TextLock);
    return UserIDIni;
}

QString CBaseAddrBkManager::MobileWithAreaCode(const QString &mobile) const
{
    // The form the layouts store a "+" number in, so that it finds its contact.
    if (mobile.startsWith(u'+'))
        return vexa::addressbook::InternationalForm(mobile);
    return IncludeAreaCode ? vexa::addressbook::InternationalNumber(mobile, GetDefaultAreaCode())
                           : mobile;
}

std::function<bool(const QString &)>
CBaseAddrBkManager::TypedMobileMatch(const QString &typed) const
{
    // Both forms are captured by value when the matcher is built, so later changes to
    // DefaultAreaCode do not affect it.
    return [typed, written = MobileWithAreaCode(typed)](const QString &stored) {
        return IsSameMobile(stored, typed) || IsSameMobile(stored, written);
    };
}

void CBaseAddrBkManager::SetDefaultAreaCode(const QString &value)
{
    // Text settings go through StoreText for TextLock; the numeric setters use Store without a
    // lock.
    StoreText(DefaultAreaCode, "DefaultAreaCode", value);
}

void CBaseAddrBkManager::SetIncludeAreaCode(int value)
{
    Store(IncludeAreaCode, "IncludeAreaCode", value);
}

void CBaseAddrBkManager::SetDefaultSMSSubscribe(int value)
{
    Store(DefaultSMSSubscribe, "DefaultSMSSubscribe", value);
}

void CBaseAddrBkManager::SetDefImportDelimeter(int value)
{
    Store(DefImportDelimeter, "DefImportDelimeter", value);
}

void CBaseAddrBkManager::SetDuplicationCheck(int value)
{
    Store(DuplicationCheck, "DuplicationCheck", value);
}

void CBaseAddrBkManager::SetSSName(const QString &value)
{
    StoreText(SSName, "SSName", value);
}

void CBaseAddrBkManager::SetAutoInsertUserID(int value)
{
    Store(AutoInsertUserID, "AutoInsertUserID", value);
}

void CBaseAddrBkManager::SetUserIDOffset(int value)
{
    Store(UserIDOffset, "UserIDOffset", value);
}

void CBaseAddrBkManager::SetUserIDIni(const QString &value)
{
    StoreText(UserIDIni, "UserIDIni", value);
}

// Only the saved value and its key change; the live counter HighestID is untouched.
void CBaseAddrBkManager::SetHighestID(long value)
{
    Store(SavedHighestID, "HighestID", value);
}

void CBaseAddrBkManager::SetHighestGrpID(long value)
{
    Store(SavedHighestGrpID, "HighestGrpID", value);
}
