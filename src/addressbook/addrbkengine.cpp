/*
 * Carries out the address-book engine's shared reads: lookups by UserID, mobile and name,
 * listings, advanced queries, group membership and recipient mobiles. Every read runs as a step
 * handed to WithContacts or WithGroups. That step sees either the cached vector under CacheLock or
 * rows freshly read from m_table. A failed read is logged, posted through the notifier and leaves
 * the step unrun. Positional lookups use m_index only when the vector given is the cache itself,
 * syncing it first; any other vector is scanned in order. Fields are reached through ContactInfo's
 * layout; here ContactInfoStr[0] is read as the name, [1] as the mobile and [2] as the first name.
 */
#include "addrbkengine.h"

#include "core/debugtool.h"
#include "platform/notifier.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

CAddrBkEngine::CAddrBkEngine(IAddrBkHost *host, const QString &dataSource, bool cached)
    : CBaseAddrBkManager(host), m_table(dataSource), m_cached(cached)
{
}

// Cached engine: locks the host's recursive mutex until the returned lock dies. Otherwise the lock
// returned owns no mutex, so holding it blocks nothing.
std::unique_lock<std::recursive_mutex> CAddrBkEngine::LockDatabase()
{
    return m_cached ? std::unique_lock(Host().DatabaseLock())
                    : std::unique_lock<std::recursive_mutex>();
}

// In cached mode the step gets the cache itself, so changes it makes stay. Otherwise it gets a
// vector read just now, and edits vanish with it. False only when that read fails.
bool CAddrBkEngine::WithContacts(const ContactsStep &step)
{
    if (m_cached) {
        std::lock_guard lock(CacheLock);
        step(Contacts);
        return true;
    }
    std::vector<CUser> rows;
    QString error;
    if (!m_table.ReadAll(rows, &error)) {
        ReportDatabaseError(QStringLiteral("Reading the contacts"), error);
        return false;
    }
    step(rows);
    return true;
}

// Same rule as WithContacts, for the groups.
bool CAddrBkEngine::WithGroups(const GroupsStep &step)
{
    if (m_cached) {
        std::lock_guard lock(CacheLock);
        step(Groups);
        return true;
    }
    std::vector<CUserGrp> rows;
    QString error;
    if (!m_table.ReadGroups(rows, &error)) {
        ReportDatabaseError(QStringLiteral("Reading the groups"), error);
        return false;
    }
    step(rows);
    return true;
}

void CAddrBkEngine::ReportDatabaseError(const QString &operation, const QString &error) const
{
    Log(CDebugTool::Critical, QStringLiteral("Address Book: %1 failed on %2: %3")
                                  .arg(operation, m_table.DataSource(), error));
    vexa::platform::Notifier::Post(error, QStringLiteral("Address Book"),
                                   vexa::platform::NoticeKind::Error);
}

// The index is used only when the caller passes the cache object itself (address compare). An
// equal copy takes the linear scan. Sync runs first so the index reflects the cache before the
// lookup.
int CAddrBkEngine::FirstByUserID(const std::vector<CUser> &contacts, long userID)
{
    if (m_cached && &contacts == &Contacts) {
        m_index.Sync(Contacts);
        const auto &positions = m_index.UserIDPositions(userID);
        return positions.empty() ? -1 : positions.front();
    }
    for (size_t i = 0; i < contacts.size(); ++i)
        if (contacts[i].UserID == userID)
            return int(i);
    return -1;
}

// An empty also means no extra test. In cached mode every index candidate is checked again with
// passes, so the index may offer positions that fail. The first candidate to pass is returned.
int CAddrBkEngine::FirstByMobile(const std::vector<CUser> &contacts, const QString &mobile,
                                 const std::function<bool(const CUser &)> &also)
{
    const auto passes = [&](const CUser &contact) {
        return (!also || also(contact)) && IsSameMobile(contact.ContactInfoStr[1], mobile);
    };
    if (m_cached && &contacts == &Contacts) {
        m_index.Sync(Contacts);
        for (int position : m_index.MobileCandidates(mobile))
            if (passes(Contacts[size_t(position)]))
                return position;
        return -1;
    }
    for (size_t i = 0; i < contacts.size(); ++i)
        if (passes(contacts[i]))
            return int(i);
    return -1;
}

// The step runs inside WithContacts, under the same lock or on the same fresh rows. False covers
// both a missing contact and a failed read.
bool CAddrBkEngine::WithContactAt(long userID, const std::function<void(CUser &)> &step)
{
    bool found = false;
    WithContacts([&](std::vector<CUser> &contacts) {
        if (const int i = FirstByUserID(contacts, userID); i >= 0) {
            step(contacts[size_t(i)]);
            found = true;
        }
    });
    return found;
}

// --- lookups -------------------------------------------------------------------------------------

long CAddrBkEngine::FindUserIDByNameAndMobile(const QString &name, const QString &mobile)
{
    // Empty name or mobile returns -1 without reading anything. Names must match ignoring case;
    // mobiles match when either text contains the other. For example, stored "+6591234567" matches
    // given "91234567". An empty stored mobile passes that test too.
    if (name.isEmpty() || mobile.isEmpty())
        return -1;
    long found = -1;
    WithContacts([&](std::vector<CUser> &contacts) {
        for (const CUser &contact : contacts) {
            const QString &stored = contact.ContactInfoStr[1];
            if (contact.ContactInfoStr[0].compare(name, Qt::CaseInsensitive) == 0
                && (stored.contains(mobile) || mobile.contains(stored))) {
                found = contact.UserID;
                // Leaves the lambda only, which ends the scan at the first match.
                return;
            }
        }
    });
    return found;
}

bool CAddrBkEngine::GetNameByUserID(long userID, QString &name)
{
    return WithContactAt(userID, [&](CUser &contact) { name = contact.ContactInfoStr[0]; });
}

bool CAddrBkEngine::GetFirstNameByUserID(long userID, QString &firstName)
{
    return WithContactAt(userID, [&](CUser &contact) { firstName = contact.ContactInfoStr[2]; });
}

bool CAddrBkEngine::GetMobileByUserID(long userID, QString &mobile)
{
    // False also when the contact exists but its mobile is empty.
    return WithContactAt(userID, [&](CUser &contact) { mobile = contact.ContactInfoStr[1]; })
           && !mobile.isEmpty();
}

// -1 when the layout has no subscription column. Callers treat 1 as refused and 0 as subscribed.
int CAddrBkEngine::SubscriptionValue(const CUser &contact) const
{
    return SMSSubscriptionColumn < 0 ? -1
                                     : int(contact.GetIntColumn(unsigned(SMSSubscriptionColumn)));
}

bool CAddrBkEngine::GetContactRecipientMobile(long userID, QString &mobile, bool onlySubscribed)
{
    bool found = false;
    WithContactAt(userID, [&](CUser &contact) {
        // Skips a contact with no mobile, or one that refused (value 1) when onlySubscribed is
        // set. A value of -1 (no column) passes.
        if (contact.ContactInfoStr[1].isEmpty()
            || (onlySubscribed && SubscriptionValue(contact) == 1))
            return;
        mobile = contact.ContactInfoStr[1];
        found = true;
    });
    return found;
}

bool CAddrBkEngine::FindUserIDByMobile(long &userID, const QString &mobile)
{
    bool found = false;
    WithContacts([&](std::vector<CUser> &contacts) {
        if (const int i = FirstByMobile(contacts, mobile); i >= 0) {
            userID = contacts[size_t(i)].UserID;
            found = true;
        }
    });
    return found;
}

bool CAddrBkEngine::FindUserIDByMobileAndName(long &userID, const QString &mobile,
                                              const QString &name)
{
    bool found = false;
    WithContacts([&](std::vector<CUser> &contacts) {
        // The name test rides along as the extra filter. The result is the first contact matching
        // both mobile and name, not the first with that mobile.
        const int i = FirstByMobile(contacts, mobile, [&](const CUser &contact) {
            return contact.ContactInfoStr[0].compare(name, Qt::CaseInsensitive) == 0;
        });
        if (i >= 0) {
            userID = contacts[size_t(i)].UserID;
            found = true;
        }
    });
    return found;
}

bool CAddrBkEngine::GetNameByMobile(QString &name, const QString &mobile)
{
    bool found = false;
    WithContacts([&](std::vector<CUser> &contacts) {
        if (const int i = FirstByMobile(contacts, mobile); i >= 0) {
            name = contacts[size_t(i)].ContactInfoStr[0];
            found = true;
        }
    });
    return found;
}

// Choice fields become their choice text and dates the locale's short date (empty when invalid).
// Every other type is the raw string column.
QString CAddrBkEngine::FieldValueText(const CContactField &field, const CUser &contact) const
{
    switch (field.Type) {
    case FieldChoice:
        return CContactInfo::ChoiceText(field, contact.GetIntColumn(unsigned(field.Column)));
    case FieldDate: {
        const QDateTime &date = contact.GetDateColumn(unsigned(field.Column));
        return date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString();
    }
    default:
        return contact.GetStrColumn(unsigned(field.Column));
    }
}

void CAddrBkEngine::GetContactFieldText(long userID, const QString &fieldName, QString &text)
{
    // No layout or no such field: logged, and text keeps what it held.
    const int index = ContactInfo ? ContactInfo->FindFieldIndex(fieldName) : -1;
    if (index < 0) {
        Log(CDebugTool::Attention,
            QStringLiteral("Address Book: no field \"%1\" in the layout").arg(fieldName));
        return;
    }
    const CContactField field = ContactInfo->Fields[index];
    WithContactAt(userID, [&](CUser &contact) { text = FieldValueText(field, contact); });
}

// --- listings and queries ------------------------------------------------------------------------

bool CAddrBkEngine::GetContact(long userID, CUser &contact)
{
    // Copies the stored contact over the caller's but keeps the caller's GrpIDList. If the UserID
    // is missing, contact is untouched.
    return WithContactAt(userID, [&](CUser &stored) {
        const QString carrier = contact.GrpIDList;
        contact = stored;
        contact.GrpIDList = carrier;
    });
}

void CAddrBkEngine::GetAllContacts(std::vector<CUser> &out)
{
    WithContacts([&](std::vector<CUser> &contacts) { out = contacts; });
}

namespace {

// Appends case-insensitive substring matches to out; an empty text matches every contact. Callers
// clear out first, so the result means "any found".
bool FindContacts(std::vector<CUser> &out, const std::vector<CUser> &contacts, const QString &text,
                  int column)
{
    for (const CUser &contact : contacts)
        if (contact.ContactInfoStr[size_t(column)].contains(text, Qt::CaseInsensitive))
            out.push_back(contact);
    return !out.empty();
}

} // namespace

bool CAddrBkEngine::FindContactsByName(std::vector<CUser> &out, const QString &text)
{
    out.clear();
    bool found = false;
    WithContacts(
        [&](std::vector<CUser> &contacts) { found = FindContacts(out, contacts, text, 0); });
    return found;
}

bool CAddrBkEngine::FindContactsByMobile(std::vector<CUser> &out, const QString &text)
{
    out.clear();
    bool found = false;
    WithContacts(
        [&](std::vector<CUser> &contacts) { found = FindContacts(out, contacts, text, 1); });
    return found;
}

long CAddrBkEngine::GetContactCount()
{
    long count = 0;
    WithContacts([&](std::vector<CUser> &contacts) { count = long(contacts.size()); });
    return count;
}

void CAddrBkEngine::RunAdvContactQuery(const CAdvContactQuery &query,
                                       std::vector<CRecipient> &found)
{
    // The condition count comes from FieldNames. The other lists must be at least that long; extra
    // entries are ignored.
    const qsizetype conditions = query.FieldNames.size();
    if (query.AlgoNames.size() < conditions || query.Patterns.size() < conditions
        || qsizetype(query.FieldTypes.size()) < conditions
        || qsizetype(query.Columns.size()) < conditions) {
        Log(CDebugTool::Attention,
            QStringLiteral("Address Book: an advanced query with incomplete conditions"));
        return;
    }
    // Resolve each condition once: its algorithm, or nothing when the condition can never hold.
    std::vector<const CBaseSearch *> algos;
    for (qsizetype i = 0; i < conditions; ++i) {
        const int type = query.FieldTypes[size_t(i)];
        const CBaseSearch *algo
            = ContactInfo ? ContactInfo->SearchContact.GetSearchAlgo(query.AlgoNames[i]) : nullptr;
        // A type outside FieldText…FieldDate gets a null slot, and that condition always passes.
        if (type < FieldText || type > FieldDate) {
            algos.push_back(nullptr); // not a field kind: the condition is skipped
            continue;
        }
        // A missing algorithm, or one of another kind, ends the query with found untouched.
        // Results are appended, never cleared.
        if (!algo || algo->Kind() != type) {
            Log(CDebugTool::Attention,
                QStringLiteral(
                    "Address Book: search algorithm \"%1\" does not apply to field \"%2\"")
                    .arg(query.AlgoNames[i], query.FieldNames[i]));
            return; // a condition that cannot hold: no contact passes
        }
        algos.push_back(algo);
    }
    WithContacts([&](std::vector<CUser> &contacts) {
        for (const CUser &contact : contacts) {
            bool passes = true;
            // Conditions are ANDed, and the loop stops at the first that fails.
            for (qsizetype i = 0; i < conditions && passes; ++i)
                if (algos[size_t(i)])
                    passes = algos[size_t(i)]->Match(contact, unsigned(query.Columns[size_t(i)]),
                                                     query.Patterns[i]);
            if (passes)
                found.emplace_back(CRecipient::Contact, contact.UserID);
        }
    });
}

// --- groups and recipients -----------------------------------------------------------------------

bool CAddrBkEngine::IsUserInGroup(long userID, long grpID)
{
    bool member = false;
    WithContactAt(userID, [&](CUser &contact) { member = contact.IsInGroup(grpID); });
    return member;
}

bool CAddrBkEngine::IsGroupMember(long grpID, long userID)
{
    // Same test with the arguments in the other order.
    return IsUserInGroup(userID, grpID);
}

void CAddrBkEngine::GetGroupRecipientMobiles(long grpID, std::vector<QString> &mobiles,
                                             bool onlySubscribed)
{
    WithContacts([&](std::vector<CUser> &contacts) {
        for (const CUser &contact : contacts)
            if (contact.IsInGroup(grpID) && !(onlySubscribed && SubscriptionValue(contact) == 1))
                mobiles.push_back(contact.ContactInfoStr[1]);
    });
}

void CAddrBkEngine::GetGroupMobiles(long grpID, std::vector<QString> &mobiles)
{
    GetGroupRecipientMobiles(grpID, mobiles, false);
}

// Appends the members' UserIDs; the return is 0 in every case.
long CAddrBkEngine::GetGroupMemberIDs(long grpID, std::vector<long> &userIDs)
{
    WithContacts([&](std::vector<CUser> &contacts) {
        for (const CUser &contact : contacts)
            if (contact.IsInGroup(grpID))
                userIDs.push_back(contact.UserID);
    });
    return 0;
}

long CAddrBkEngine::CountGroupMembers(long grpID)
{
    long count = 0;
    WithContacts([&](std::vector<CUser> &contacts) {
        count = long(std::count_if(contacts.begin(), contacts.end(),
                                   [&](const CUser &contact) { return contact.IsInGroup(grpID); }));
    });
    return count;
}

long CAddrBkEngine::GetRecipientMobiles(std::vector<QString> &mobiles,
                                        const std::vector<CRecipient> &recipients,
                                        bool onlySubscribed)
{
    // No recipients means every contact with a mobile. These are appended without the duplicate
    // check below.
    if (recipients.empty()) {
        WithContacts([&](std::vector<CUser> &contacts) {
            for (const CUser &contact : contacts)
                if (!contact.ContactInfoStr[1].isEmpty()
                    && !(onlySubscribed && SubscriptionValue(contact) == 1))
                    mobiles.push_back(contact.ContactInfoStr[1]);
        });
        return 0;
    }
    std::vector<QString> candidates;
    for (const CRecipient &recipient : recipients) {
        if (recipient.RecipientType == CRecipient::Group) {
            GetGroupRecipientMobiles(recipient.RecipientID, candidates, onlySubscribed);
        } else if (recipient.RecipientType == CRecipient::Contact) {
            QString mobile;
            if (GetContactRecipientMobile(recipient.RecipientID, mobile, onlySubscribed))
                candidates.push_back(mobile);
        }
    }
    // Whole texts ignoring case, against everything the output already holds.
    QSet<QString> seen;
    // Seeds seen with what mobiles already holds, so candidates duplicating earlier output or each
    // other are dropped. For example, with mobiles = {"A1"} and candidates {"a1", "B2", "b2"},
    // only "B2" is added.
    for (const QString &mobile : mobiles)
        seen.insert(mobile.toCaseFolded());
    for (const QString &candidate : candidates)
        if (!seen.contains(candidate.toCaseFolded())) {
            seen.insert(candidate.toCaseFolded());
            mobiles.push_back(candidate);
        }
    return 0;
}

// The first group whose name matches ignoring case wins.
bool CAddrBkEngine::FindGroupIDByName(long &grpID, const QString &name)
{
    bool found = false;
    WithGroups([&](std::vector<CUserGrp> &groups) {
        for (const CUserGrp &group : groups)
            if (group.Name.compare(name, Qt::CaseInsensitive) == 0) {
                grpID = group.GrpID;
                found = true;
                return;
            }
    });
    return found;
}

bool CAddrBkEngine::GetGroupInfo(long grpID, QString &name, QString &description)
{
    bool found = false;
    WithGroups([&](std::vector<CUserGrp> &groups) {
        for (const CUserGrp &group : groups)
            if (group.GrpID == grpID) {
                name = group.Name;
                description = group.Description;
                found = true;
                return;
            }
    });
    return found;
}

void CAddrBkEngine::GetAllGroups(std::vector<CUserGrp> &out)
{
    WithGroups([&](std::vector<CUserGrp> &groups) { out = groups; });
}

// --- subscription, quota, tags and remarks -------------------------------------------------------

bool CAddrBkEngine::IsSMSSubscribed(long userID)
{
    // Value 0 gives true and 1 gives false. A missing contact (-1) or any other value falls back
    // to DefaultSMSSubscribe, where 0 means subscribed.
    if (SMSSubscriptionColumn < 0)
        return true; // a layout without the field has no one who refused
    int value = -1;
    if (!WithContacts([&](std::vector<CUser> &contacts) {
            if (const int i = FirstByUserID(contacts, userID); i >= 0)
                value = SubscriptionValue(contacts[size_t(i)]);
        }))           // not WithContactAt: a failed read must be told from a missing contact
        return false; // the database cannot be read: do not send
    if (value == 0 || value == 1)
        return value == 0;
    return DefaultSMSSubscribe == 0;
}

int CAddrBkEngine::TextFieldColumn(const QString &name) const
{
    // -1 unless the layout has the field and it is a text field.
    const int index = ContactInfo ? ContactInfo->FindFieldIndex(name) : -1;
    if (index < 0 || ContactInfo->Fields[index].Type != FieldText)
        return -1;
    return ContactInfo->Fields[index].Column;
}

void CAddrBkEngine::GetSMSQuota(long userID, QString &quota)
{
    const int column = TextFieldColumn(QStringLiteral("SMS Quota"));
    if (column < 0) {
        quota.clear();
        return;
    }
    // quota keeps its old value when the contact is missing.
    WithContactAt(userID, [&](CUser &contact) { quota = contact.ContactInfoStr[size_t(column)]; });
}

void CAddrBkEngine::ReplaceContactTags(QString &message, long userID)
{
    CUser contact;
    // When the UserID is missing, contact stays default-constructed and tags still get replaced,
    // from that empty contact.
    GetContact(userID, contact);
    if (!ContactInfo)
        return;
    QString text = message;
    for (const CContactField &field : std::as_const(ContactInfo->Fields)) {
        // Stops early once no tag opener remains.
        if (!text.contains(QLatin1String("<<")))
            break;
        const QString tag = QStringLiteral("<<") + field.Name + QStringLiteral(">>");
        const QString value = FieldValueText(field, contact);
        // The search resumes after the inserted value, so text inside a value is never scanned
        // again. For example, "<<Name>>" at 10 replaced by "Ann" resumes at 13.
        for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + value.size()))
            text.replace(at, tag.size(), value);
    }
    message = text;
}

void CAddrBkEngine::GetContactRemarks(long userID, QString &remark1, QString &remark2,
                                      QString &remark3, QString &remark4, QString &remark5)
{
    // Looks up fields "Remarks 1" to "Remarks 5". Outputs stay unchanged when the contact is
    // missing.
    QString *outputs[5] = {&remark1, &remark2, &remark3, &remark4, &remark5};
    std::optional<CContactField> fields[5];
    for (int k = 0; k < 5; ++k) {
        const int index = ContactInfo
                              ? ContactInfo->FindFieldIndex(QStringLiteral("Remarks %1").arg(k + 1))
                              : -1;
        if (index >= 0)
            fields[k] = ContactInfo->Fields[index];
    }
    WithContactAt(userID, [&](CUser &contact) {
        for (int k = 0; k < 5; ++k) {
            if (!fields[k])
                continue; // the layout has no such remark: the output stays as it was
            // Date remarks use the C locale's "dd MMM yyyy" (such as "05 Mar 2024"), not the user
            // locale's short date that FieldValueText gives.
            if (fields[k]->Type == FieldDate) {
                const QDateTime &date = contact.GetDateColumn(unsigned(fields[k]->Column));
                *outputs[k] = date.isValid() ? QLocale::c().toString(date.date(),
                                                                     QStringLiteral("dd MMM yyyy"))
                                             : QString();
            } else {
                *outputs[k] = FieldValueText(*fields[k], contact);
            }
        }
    });
}
