/*
 * Carries out the address book engine's database writes: updates, merges, adds, referral points,
 * groups, deletes, recall dates, subscriptions, the do-not-call import and the SMS quota. Most
 * operations go through ChangeContacts: a collector reads the contacts and lists Changes, each a
 * position and a whole new row; WriteRows writes them, Finish commits, and ApplyToCache copies
 * them into the cache only after the commit. Adds go through AddNewContacts and group edits
 * through GroupPass, which keep the same order of lock, transaction, write, commit and cache.
 * Referral points are awarded after the contact's own write, in a separate pass for each referrer.
 */
#include "addrbkengine.h"

#include "core/debugtool.h"
#include "grpidlist.h"
#include "platform/clock.h"
#include "platform/notifier.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

using vexa::platform::Transaction;

// Every write transaction of the address book holds this lock: two programs sharing one database
// server then number new contacts and groups one after the other, and a read-then-write pass of
// one never overwrites the other's change unseen. On SQLite the file's write lock does the same.
const QString CAddrBkEngine::WriteLock = QStringLiteral("Vexa address book");

// --- the write pass ------------------------------------------------------------------------------

bool CAddrBkEngine::WriteRows(const std::vector<Change> &changes, const QString &operation)
{
    // Stops at the first refused row and reports it; the rows before it were written inside the
    // open transaction, which every caller then leaves without calling Finish.
    for (const Change &change : changes) {
        QString error;
        if (!Table().Update(change.contact, &error)) {
            ReportDatabaseError(operation, error);
            return false;
        }
    }
    return true;
}

bool CAddrBkEngine::Begun(const Transaction &transaction, const QString &operation)
{
    // A transaction that failed to begin is reported here, with its own error text, so callers
    // only return.
    if (!transaction.IsActive())
        ReportDatabaseError(operation, transaction.Error());
    return transaction.IsActive();
}

bool CAddrBkEngine::Finish(Transaction &transaction, const QString &operation)
{
    const auto result = transaction.Commit();
    if (!result)
        ReportDatabaseError(operation, result.error);
    return result.ok;
}

void CAddrBkEngine::ApplyToCache(const std::vector<Change> &changes)
{
    // Nothing to do without a cache or when no row changed; ContactsChanged is then not called.
    if (!Cached() || changes.empty())
        return;
    std::lock_guard cache(CacheLock);
    // The index holds positions by mobile and UserID: only a change of those makes it stale.
    bool keysChanged = false;
    for (const Change &change : changes) {
        // Each cached row is replaced whole by the collected row, so fields the change did not
        // touch come from the row as it was collected.
        CUser &cached = Contacts[change.position];
        keysChanged = keysChanged || cached.UserID != change.contact.UserID
                      || CContactIndex::MobileKey(cached.ContactInfoStr[1])
                             != CContactIndex::MobileKey(change.contact.ContactInfoStr[1]);
        cached = change.contact;
    }
    if (keysChanged)
        ContactsChanged();
}

// Positions stay valid between the collection and the cache step: every writer holds the database
// lock, so the cache changes only under this pass. The transaction begins before the collection:
// the server engine collects from rows it reads, and writes whole rows back, so another program's
// change between that read and the write would otherwise be overwritten unseen.
int CAddrBkEngine::ChangeContacts(const QString &operation, const Collector &collect)
{
    auto dbLock = LockDatabase();
    Transaction transaction(Table().DataSource(), WriteLock);
    if (!Begun(transaction, operation))
        return DatabaseFailed;
    std::vector<Change> changes;
    // A failed read returns before any write and without a commit.
    if (!WithContacts([&](std::vector<CUser> &contacts) { collect(contacts, changes); }))
        return DatabaseFailed;
    // With no changes nothing is written and Finish is never called; the result is still Ok.
    if (!changes.empty() && !(WriteRows(changes, operation) && Finish(transaction, operation)))
        return DatabaseFailed;
    ApplyToCache(changes);
    return Ok;
}

bool CAddrBkEngine::WriteChanges(const std::vector<Change> &changes, const QString &operation)
{
    // Opens a transaction only when there is something to write, so rows read outside any
    // transaction, as in ImportDNCList's cached pass, can be written here.
    if (changes.empty())
        return true;
    Transaction transaction(Table().DataSource(), WriteLock);
    return Begun(transaction, operation) && WriteRows(changes, operation)
           && Finish(transaction, operation);
}

// --- adding contacts -----------------------------------------------------------------------------

bool CAddrBkEngine::CheckDuplicateMobile(CUser &contact, QString &error)
{
    // An empty mobile is never a duplicate, so the check passes without reading the contacts.
    const QString &mobile = contact.ContactInfoStr[1];
    if (mobile.isEmpty())
        return true;
    const auto isDuplicate = [&](const CUser &other) {
        // The contact's own row is skipped by UserID, so checking a stored contact does not find
        // itself; the texts must match whole, ignoring case.
        return other.UserID != contact.UserID
               && other.ContactInfoStr[1].compare(mobile, Qt::CaseInsensitive) == 0;
    };
    long duplicateOf = -1;
    const bool read = WithContacts([&](std::vector<CUser> &contacts) {
        // Equal texts share their index key, so the candidates hold every duplicate, in order.
        if (Cached() && &contacts == &Contacts) {
            m_index.Sync(Contacts);
            for (int position : m_index.MobileCandidates(mobile))
                if (isDuplicate(Contacts[size_t(position)])) {
                    duplicateOf = Contacts[size_t(position)].UserID;
                    return;
                }
            return;
        }
        for (const CUser &other : contacts)
            if (isDuplicate(other)) {
                duplicateOf = other.UserID;
                return;
            }
    });
    // With no duplicate the result is whether the contacts could be read, so a failed read returns
    // false with error untouched.
    if (duplicateOf < 0)
        return read;
    // On a duplicate the message is appended to error and contact.UserID is overwritten with the
    // UserID of the first contact holding that mobile.
    error += QStringLiteral("Duplicated mobile phone number found.");
    contact.UserID = duplicateOf;
    return false;
}

// Numbers, stamps and stores new contacts; the caller holds the database lock, and readers go on
// with the cache as it was until the rows are written. The contacts get their UserIDs and
// "Date Added" only when every row was written.
int CAddrBkEngine::AddNewContacts(std::vector<CUser> &added, const QString &operation)
{
    Transaction transaction(Table().DataSource(), WriteLock);
    if (!Begun(transaction, operation))
        return DatabaseFailed;
    long first = 0;
    // Allocated inside the transaction: three contacts with first 120 get 120, 121 and 122.
    if (!AllocateUserIDs(long(added.size()), first))
        return DatabaseFailed;
    // Numbers and dates go into a copy, so added keeps its rows unchanged when an insert or the
    // commit fails.
    std::vector<CUser> stored = added;
    const QDateTime now = vexa::platform::Clock::Now();
    for (size_t i = 0; i < stored.size(); ++i) {
        CUser &contact = stored[i];
        contact.UserID = first + long(i);
        contact.GrpIDList.clear();
        // Every contact of one call gets the same "Date Added" stamp, set only when the layout has
        // that column.
        if (DateAddedColumn >= 0)
            contact.SetDateColumn(&now, unsigned(DateAddedColumn));
        QString error;
        if (!Table().Insert(contact, &error)) {
            ReportDatabaseError(operation, error);
            return DatabaseFailed;
        }
    }
    if (!Finish(transaction, operation))
        return DatabaseFailed;
    if (Cached()) {
        std::lock_guard cache(CacheLock);
        // Appended after the commit; the cache positions of the contacts already there stay the
        // same.
        Contacts.insert(Contacts.end(), stored.begin(), stored.end());
    }
    // Only the UserID and the dates go back into added; the rest of each row stays as the caller
    // passed it.
    for (size_t i = 0; i < stored.size(); ++i) {
        added[i].UserID = stored[i].UserID;
        added[i].ContactInfoDate = stored[i].ContactInfoDate;
    }
    return Ok;
}

int CAddrBkEngine::AddContact(CUser &contact)
{
    // Added as a one-element batch; the lock is released at the end of the block, before any
    // award, and Award takes it again for its own passes.
    std::vector<CUser> batch{contact};
    {
        auto dbLock = LockDatabase();
        // A nonzero result is returned unchanged, and no points are awarded.
        if (const int code = AddNewContacts(batch, QStringLiteral("Adding a contact")))
            return code;
    }
    contact.UserID = batch[0].UserID;
    contact.ContactInfoDate = batch[0].ContactInfoDate;
    // A Referrer ID is used first; the Referrer Mobile only when the ID text is empty or its
    // column is missing.
    if (!ReferrerText(contact, true).isEmpty())
        AwardFor(contact, ByReferrerID);
    else if (!ReferrerText(contact, false).isEmpty())
        AwardFor(contact, ByReferrerMobile);
    return Ok;
}

int CAddrBkEngine::AddContacts(std::vector<CUser> &contacts, quint8 referralKind)
{
    {
        auto dbLock = LockDatabase();
        if (const int code = AddNewContacts(contacts, QStringLiteral("Adding contacts")))
            return code;
    }
    // Any referralKind other than the two referral kinds adds the contacts and awards nothing.
    if (referralKind != ByReferrerMobile && referralKind != ByReferrerID)
        return Ok;
    const bool byUserID = referralKind == ByReferrerID;
    std::vector<QString> referrers;
    for (const CUser &contact : contacts) {
        const QString referrer = ReferrerText(contact, byUserID);
        // Self-referrals are dropped here without a note, unlike AwardFor, which logs one.
        if (!referrer.isEmpty() && !ReferralToSelf(contact, byUserID))
            referrers.push_back(referrer);
    }
    // Each referrer gets its own pass inside Award; two contacts naming the same referrer award
    // that contact twice.
    Award(referrers, byUserID);
    return Ok;
}

int CAddrBkEngine::AddVirtualGroupContacts(const CVirtualUser &group)
{
    // The range is inclusive: FirstNumber 1000 and LastNumber 1009 make 10 contacts. A reversed
    // range, or a difference of MaxVirtualGroupContacts or more, is refused before anything is
    // written.
    if (group.LastNumber < group.FirstNumber
        || group.LastNumber - group.FirstNumber >= MaxVirtualGroupContacts) {
        Log(CDebugTool::Attention,
            QStringLiteral(
                "Address Book: virtual group \"%1\" refused: numbers %2 to %3 (at most %4)")
                .arg(group.Name, QString::number(group.FirstNumber),
                     QString::number(group.LastNumber), QString::number(MaxVirtualGroupContacts)));
        return RangeRefused;
    }
    const quint64 count = group.LastNumber - group.FirstNumber + 1;
    std::vector<CUser> generated(count);
    for (quint64 i = 0; i < count; ++i) {
        CUser &contact = generated[i];
        contact.GrpIDs = {group.GrpID};
        // One arg() call: a "%1" inside the name must stay text, not take the number.
        contact.ContactInfoStr[0]
            = QStringLiteral("%1_user%2").arg(group.Name, QString::number(i + 1));
        // Names count from 1 and mobiles from FirstNumber: for group "Promo" with numbers 1000 to
        // 1002, "Promo_user1" gets 1000 passed through MobileWithAreaCode.
        contact.ContactInfoStr[1] = MobileWithAreaCode(QString::number(group.FirstNumber + i));
    }
    // The lock is taken only for the write; building the contacts needs none.
    auto dbLock = LockDatabase();
    return AddNewContacts(generated, QStringLiteral("Adding a virtual group"));
}

// --- referral points -----------------------------------------------------------------------------

QString CAddrBkEngine::ReferrerText(const CUser &contact, bool byUserID) const
{
    // A missing column gives the same empty text as an empty field, so callers treat both as no
    // referrer.
    const int column = byUserID ? ReferrerIDColumn : ReferrerMobileColumn;
    return column < 0 ? QString() : contact.GetStrColumn(unsigned(column));
}

bool CAddrBkEngine::ReferralToSelf(const CUser &contact, bool byUserID) const
{
    const QString referrer = ReferrerText(contact, byUserID);
    // By ID, the referrer is self when it equals the contact's own "User ID" text, ignoring case;
    // false when the layout has no such column.
    if (byUserID)
        return UserIDColumn >= 0
               && referrer.compare(contact.GetStrColumn(unsigned(UserIDColumn)),
                                   Qt::CaseInsensitive)
                      == 0;
    // By mobile, an empty own mobile never counts as self, and IsSameMobile is not asked about it.
    return !contact.ContactInfoStr[1].isEmpty()
           && IsSameMobile(referrer, contact.ContactInfoStr[1]);
}

void CAddrBkEngine::AwardFor(const CUser &contact, quint8 kind)
{
    const bool byUserID = kind == ByReferrerID;
    if (ReferralToSelf(contact, byUserID)) {
        Log(CDebugTool::Note,
            QStringLiteral("Address Book: contact %1 refers to itself; no referral points")
                .arg(contact.UserID));
        return;
    }
    // Award does the lookup, so a referrer that no contact matches awards nothing.
    Award({ReferrerText(contact, byUserID)}, byUserID);
}

int CAddrBkEngine::AwardReferralPointsByMobile(const std::vector<QString> &mobiles)
{
    return Award(mobiles, false);
}

int CAddrBkEngine::AwardReferralPointsByUserID(const std::vector<QString> &userIDTexts)
{
    return Award(userIDTexts, true);
}

int CAddrBkEngine::Award(const std::vector<QString> &referrers, bool byUserID)
{
    // Returns Ok after the note: a layout without these columns is not reported to the caller as
    // an error.
    if (MembershipPointsColumn < 0 || (byUserID && UserIDColumn < 0)) {
        Log(CDebugTool::Attention,
            QStringLiteral(
                "Address Book: the layout has no \"Membership Points\" or \"User ID\" field; "
                "no referral points awarded"));
        return Ok;
    }
    // Read once for the whole list of referrers.
    const qint64 points = Host().PointsPerReferral();
    // Held across all referrers; each referrer still gets its own transaction and commit through
    // ChangeContacts.
    auto dbLock = LockDatabase();
    for (const QString &referrer : referrers) {
        const int result = ChangeContacts(
            QStringLiteral("Awarding referral points"),
            [&](const std::vector<CUser> &contacts, std::vector<Change> &changes) {
                int i = -1;
                // By ID, the first contact whose "User ID" text matches ignoring case; by mobile,
                // the one FirstByMobile chooses. Only that one contact gets the points.
                if (byUserID) {
                    for (size_t k = 0; k < contacts.size() && i < 0; ++k)
                        if (contacts[k]
                                .GetStrColumn(unsigned(UserIDColumn))
                                .compare(referrer, Qt::CaseInsensitive)
                            == 0)
                            i = int(k);
                } else {
                    i = FirstByMobile(contacts, referrer);
                }
                if (i < 0)
                    return;
                // The change starts from the row as ChangeContacts handed it over, inside the
                // transaction, so the points add to the value read there.
                changes.push_back({size_t(i), contacts[size_t(i)]});
                QString &text
                    = changes.back().contact.GetStrColumn(unsigned(MembershipPointsColumn));
                // Clamped to the qint32 range as in the import: 2147483640 plus 10 is stored as
                // 2147483647.
                text = QString::number(std::clamp<qint64>(
                    vexa::addressbook::LeadingInt(text) + points,
                    std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
            });
        // With a cache, a failed write for one referrer does not stop the following ones.
        if (result == DatabaseFailed && !Cached())
            return result; // the table cannot be read; the next referrers would fail alike
    }
    return Ok;
}

// --- updating contacts ---------------------------------------------------------------------------

// The award an update or merge makes: by "Referrer ID" when that text is new, else by
// "Referrer Mobile" when that one is new.
quint8 CAddrBkEngine::AwardKind(const QString &newID, const QString &newMobile,
                                const QString &storedID, const QString &storedMobile)
{
    // A stored ID "A7" and a new "a7" make no award; a new "B2" gives ByReferrerID even if the
    // mobile changed too. An empty new text never makes an award.
    if (!newID.isEmpty() && newID.compare(storedID, Qt::CaseInsensitive) != 0)
        return CBaseAddrBkManager::ByReferrerID;
    if (!newMobile.isEmpty() && newMobile.compare(storedMobile, Qt::CaseInsensitive) != 0)
        return CBaseAddrBkManager::ByReferrerMobile;
    return CBaseAddrBkManager::NoReferral;
}

int CAddrBkEngine::UpdateContact(const CUser &contact)
{
    // Set inside the collector and read after the commit; it stays NoReferral when no contact has
    // the UserID.
    quint8 kind = NoReferral;
    const int result = ChangeContacts(
        QStringLiteral("Updating a contact"),
        [&](const std::vector<CUser> &contacts, std::vector<Change> &changes) {
            // A missing UserID writes nothing and still returns Ok.
            const int i = FirstByUserID(contacts, contact.UserID);
            if (i < 0)
                return;
            const CUser &stored = contacts[size_t(i)];
            kind = AwardKind(ReferrerText(contact, true), ReferrerText(contact, false),
                             ReferrerText(stored, true), ReferrerText(stored, false));
            // The given contact replaces the stored row whole, unlike MergeContact, with its
            // GrpIDList cleared before the write.
            changes.push_back({size_t(i), contact});
            changes.back().contact.GrpIDList.clear();
        });
    if (result != Ok)
        return result;
    // The award comes after the update's own commit, in a pass of its own.
    if (kind != NoReferral)
        AwardFor(contact, kind);
    return Ok;
}

void CAddrBkEngine::MergeInto(CUser &stored, const CUser &contact)
{
    // Empty texts, integers equal to -1 and invalid dates mean "not given" and keep the stored
    // value; any other value overwrites it.
    for (unsigned k = 0; k < CUser::StrColumns; ++k)
        if (!contact.ContactInfoStr[k].isEmpty())
            stored.ContactInfoStr[k] = contact.ContactInfoStr[k];
    for (unsigned k = 0; k < CUser::IntColumns; ++k)
        if (contact.ContactInfoInt[k] != -1)
            stored.ContactInfoInt[k] = contact.ContactInfoInt[k];
    for (unsigned k = 0; k < CUser::DateColumns; ++k)
        if (contact.ContactInfoDate[k].isValid())
            stored.ContactInfoDate[k] = contact.ContactInfoDate[k];
    // Groups the stored contact lacks are added, in the given order.
    const std::vector<long> had = stored.GrpIDs;
    for (long grpID : contact.GrpIDs)
        if (std::find(had.begin(), had.end(), grpID) == had.end())
            stored.GrpIDs.push_back(grpID);
}

int CAddrBkEngine::MergeContact(const CUser &contact)
{
    quint8 kind = NoReferral;
    // Kept outside the collector so the award and its self-referral check see the merged row,
    // whose own "User ID" and mobile may come from the stored contact.
    CUser merged;
    const int result = ChangeContacts(
        QStringLiteral("Merging a contact"),
        [&](const std::vector<CUser> &contacts, std::vector<Change> &changes) {
            const int i = FirstByUserID(contacts, contact.UserID);
            if (i < 0)
                return;
            const CUser &stored = contacts[size_t(i)];
            kind = AwardKind(ReferrerText(contact, true), ReferrerText(contact, false),
                             ReferrerText(stored, true), ReferrerText(stored, false));
            merged = stored;
            MergeInto(merged, contact);
            changes.push_back({size_t(i), merged});
        });
    if (result != Ok)
        return result;
    if (kind != NoReferral)
        AwardFor(merged, kind);
    return Ok;
}

int CAddrBkEngine::ChangeMobileNumber(const QString &oldMobile, const QString &newMobile,
                                      int &count, const std::vector<long> *onlyUserIDs)
{
    // A null onlyUserIDs chooses every contact; otherwise only the listed UserIDs.
    const auto chosen = [onlyUserIDs](long userID) {
        return !onlyUserIDs
               || std::find(onlyUserIDs->begin(), onlyUserIDs->end(), userID) != onlyUserIDs->end();
    };
    const auto isOld = TypedMobileMatch(oldMobile);
    int changed = 0;
    const int result = ChangeContacts(
        QStringLiteral("Changing a mobile number"),
        [&](const std::vector<CUser> &contacts, std::vector<Change> &changes) {
            // Every contact that matches and is chosen changes, not only the first.
            for (size_t i = 0; i < contacts.size(); ++i)
                if (isOld(contacts[i].ContactInfoStr[1]) && chosen(contacts[i].UserID)) {
                    changes.push_back({i, contacts[i]});
                    changes.back().contact.ContactInfoStr[1] = newMobile;
                }
            // count grows only when ChangeContacts returns Ok, so a caller can sum several calls
            // into it.
            changed = int(changes.size());
        });
    if (result == Ok)
        count += changed;
    return result;
}

// --- groups --------------------------------------------------------------------------------------

int CAddrBkEngine::GroupPass(const QString &operation,
                             const std::function<bool(QString *)> &writeGroupRow,
                             const GroupsRebuild &rebuild, const std::function<void()> &cacheGroups)
{
    // The group row is written first, inside the transaction, and then each contact is offered to
    // rebuild; a contact for which it returns a list gets that list as its GrpIDs. cacheGroups
    // runs only after the commit, under CacheLock.
    auto dbLock = LockDatabase();
    std::vector<Change> changes;
    Transaction transaction(Table().DataSource(), WriteLock);
    QString error;
    // One report covers both failures: the transaction's own error if it did not begin, else the
    // text writeGroupRow put into error.
    if (!transaction.IsActive() || !writeGroupRow(&error)) {
        ReportDatabaseError(operation, transaction.IsActive() ? error : transaction.Error());
        return DatabaseFailed;
    }
    const bool read = WithContacts([&](std::vector<CUser> &contacts) {
        for (size_t i = 0; i < contacts.size(); ++i)
            if (auto groups = rebuild(contacts[i])) {
                changes.push_back({i, contacts[i]});
                changes.back().contact.GrpIDs = std::move(*groups);
            }
    });
    if (!read || !WriteRows(changes, operation) || !Finish(transaction, operation))
        return DatabaseFailed;
    ApplyToCache(changes);
    if (Cached()) {
        std::lock_guard cache(CacheLock);
        cacheGroups();
    }
    return Ok;
}

int CAddrBkEngine::AddGroup(const QString &name, const QString &description,
                            const std::vector<long> &members, long *newGrpID)
{
    // GrpID stays 0 until writeGroupRow allocates it inside the transaction; the rebuild and cache
    // steps read the allocated number.
    CUserGrp group(0, name, description);
    // Each listing of a member adds the group once more, as the member list says.
    QHash<long, int> listings;
    // Members {7, 7, 9} give 7 -> 2 and 9 -> 1, so contact 7 gets the group number twice.
    for (long userID : members)
        ++listings[userID];
    QSet<long> seen;
    const int result = GroupPass(
        QStringLiteral("Adding a group"),
        [&](QString *error) {
            if (!AllocateGrpID(group.GrpID))
                return false;
            return Table().InsertGroup(group, error);
        },
        [&](const CUser &contact) -> std::optional<std::vector<long>> {
            // Only the first contact with a listed UserID joins.
            if (!listings.contains(contact.UserID) || seen.contains(contact.UserID))
                return std::nullopt;
            seen.insert(contact.UserID);
            std::vector<long> groups = contact.GrpIDs;
            // The group is appended after the groups the contact already has.
            groups.insert(groups.end(), size_t(listings.value(contact.UserID)), group.GrpID);
            return groups;
        },
        [&] { Groups.push_back(group); });
    // newGrpID may be null, and it is set only on success.
    if (result == Ok && newGrpID)
        *newGrpID = group.GrpID;
    return result;
}

int CAddrBkEngine::UpdateGroup(long grpID, const QString &name, const QString &description,
                               const std::vector<long> &members)
{
    // A member listed twice counts once here, unlike AddGroup.
    const QSet<long> listed(members.begin(), members.end());
    return GroupPass(
        QStringLiteral("Updating a group"),
        [&](QString *error) {
            return Table().UpdateGroup(CUserGrp(grpID, name, description), error);
        },
        // A member keeps the group where it stands; a former member that is no longer listed
        // loses it; a new member gets it at the end.
        [&](const CUser &contact) -> std::optional<std::vector<long>> {
            const bool isListed = listed.contains(contact.UserID);
            const bool former = contact.IsInGroup(grpID);
            if (!isListed && !former)
                return std::nullopt;
            std::vector<long> rebuilt;
            for (long item : contact.GrpIDs)
                if (item != grpID || isListed)
                    rebuilt.push_back(item);
            if (isListed && !former)
                rebuilt.push_back(grpID);
            return rebuilt;
        },
        [&] {
            auto group = std::find_if(Groups.begin(), Groups.end(),
                                      [&](const CUserGrp &g) { return g.GrpID == grpID; });
            if (group != Groups.end()) {
                group->Name = name;
                group->Description = description;
            }
        });
}

int CAddrBkEngine::DeleteGroup(long grpID)
{
    return GroupPass(
        QStringLiteral("Deleting a group"),
        [&](QString *error) { return Table().DeleteGroup(grpID, error); },
        // A contact in the group loses it, and any item that was not a group number.
        [&](const CUser &contact) -> std::optional<std::vector<long>> {
            // Contacts outside the group keep their list as it is, zero items included.
            if (!contact.IsInGroup(grpID))
                return std::nullopt;
            std::vector<long> rebuilt;
            for (long item : contact.GrpIDs)
                if (item != grpID && item != 0)
                    rebuilt.push_back(item);
            return rebuilt;
        },
        [&] {
            auto group = std::find_if(Groups.begin(), Groups.end(),
                                      [&](const CUserGrp &g) { return g.GrpID == grpID; });
            if (group != Groups.end())
                Groups.erase(group);
        });
}

// --- deleting ------------------------------------------------------------------------------------

int CAddrBkEngine::DeleteContacts(std::vector<long> &userIDs)
{
    const QString operation = QStringLiteral("Deleting contacts");
    auto dbLock = LockDatabase();
    {
        Transaction transaction(Table().DataSource(), WriteLock);
        if (!Begun(transaction, operation))
            return DatabaseFailed;
        // Every UserID is deleted in one transaction; the first refused delete returns before the
        // commit, and the cache is left as it was.
        for (long userID : userIDs) {
            QString error;
            if (!Table().Delete(userID, &error)) {
                ReportDatabaseError(operation, error);
                return DatabaseFailed;
            }
        }
        if (!Finish(transaction, operation))
            return DatabaseFailed;
    }
    // Without a cache userIDs is left in the caller's order.
    if (!Cached())
        return Ok;
    std::lock_guard cache(CacheLock);
    // Sorted in place, so after a cached delete the caller's list is sorted.
    std::sort(userIDs.begin(), userIDs.end());
    // The cache is reordered by CUser's operator<, so cached positions change, which is why
    // ContactsChanged follows.
    std::stable_sort(Contacts.begin(), Contacts.end());
    // Each cached contact whose UserID is in the sorted list is removed, found by binary search,
    // so m contacts against n UserIDs take about m log n comparisons.
    std::erase_if(Contacts, [&](const CUser &contact) {
        return std::binary_search(userIDs.begin(), userIDs.end(), contact.UserID);
    });
    ContactsChanged();
    return Ok;
}

// --- recall dates, subscription, do-not-call, quota ----------------------------------------------

int CAddrBkEngine::SetRecallDates(const std::vector<CRecipient> &recipients)
{
    if (RecallDateColumn < 0) {
        Log(CDebugTool::Attention,
            QStringLiteral("Address Book: the layout has no \"Recall Date\" field; "
                           "no recall dates set"));
        return Ok;
    }
    // Six months from now as AddMonths counts them; every recipient gets the same date.
    const QDateTime recall = AddMonths(vexa::platform::Clock::Now(), 6);
    return ChangeContacts(
        QStringLiteral("Setting recall dates"),
        [&](const std::vector<CUser> &contacts, std::vector<Change> &changes) {
            // A recipient listed twice gives two changes for one row, both with the same date.
            for (const CRecipient &recipient : recipients)
                if (const int i = FirstByUserID(contacts, recipient.RecipientID); i >= 0) {
                    changes.push_back({size_t(i), contacts[size_t(i)]});
                    changes.back().contact.SetDateColumn(&recall, unsigned(RecallDateColumn));
                }
        });
}

int CAddrBkEngine::SetSubscriptionByMobile(const QString &mobile, bool subscribe)
{
    // NoSubscription tells the caller the layout lacks the column; nothing is read or written.
    if (SMSSubscriptionColumn < 0)
        return NoSubscription;
    // The column holds 1 for an unsubscribed contact and 0 for a subscribed one.
    const long value = subscribe ? 0 : 1;
    return ChangeContacts(QStringLiteral("Setting the SMS subscription"),
                          [&](const std::vector<CUser> &contacts, std::vector<Change> &changes) {
                              // Every contact whose mobile IsSameMobile accepts changes, not only
                              // the first.
                              for (size_t i = 0; i < contacts.size(); ++i)
                                  if (IsSameMobile(contacts[i].ContactInfoStr[1], mobile)) {
                                      changes.push_back({i, contacts[i]});
                                      changes.back().contact.SetIntColumn(
                                          value, unsigned(SMSSubscriptionColumn));
                                  }
                          });
}

int CAddrBkEngine::ImportDNCList(const std::vector<CUser> &entries,
                                 vexa::platform::IProgress *progress)
{
    if (SMSSubscriptionColumn < 0) {
        Log(CDebugTool::Attention,
            QStringLiteral("Address Book: the layout has no \"SMS Subscription\" "
                           "field; the do-not-call list is not imported"));
        return NoSubscription;
    }
    // Without a caller's progress a silent one is driven, so the loop below needs no null checks.
    vexa::platform::SilentProgress silent;
    vexa::platform::IProgress &bar = progress ? *progress : silent;
    const unsigned column = unsigned(SMSSubscriptionColumn);
    const int total = int(entries.size());
    int skipped = 0;
    auto dbLock = LockDatabase();
    // The local engine works on its cache, which only writers change, and every writer waits for
    // the database lock held here. So the cache is copied once under CacheLock and the entries are
    // matched without it: the sending threads' lookups go on during a long import, and the
    // progress window is never driven while the cache is locked; the transaction is kept to the
    // write, so that the other writers of the database do not wait for the whole pass. The server
    // engine reads its rows once, inside the write transaction, for the reason told at
    // ChangeContacts.
    std::optional<Transaction> transaction;
    std::vector<CUser> rows;
    // The server engine's transaction is begun before its one read; the cached engine opens one
    // only in WriteChanges.
    if (!Cached()) {
        QString error;
        transaction.emplace(Table().DataSource(), WriteLock);
        if (!Begun(*transaction, QStringLiteral("Importing the do-not-call list")))
            return DatabaseFailed;
        if (!Table().ReadAll(rows, &error)) {
            ReportDatabaseError(QStringLiteral("Reading the contacts"), error);
            return DatabaseFailed;
        }
    }
    // Runs a step on the rows read above, or on the cache under CacheLock held for just that step.
    const auto withContacts = [&](const std::function<void(const std::vector<CUser> &)> &step) {
        if (!Cached())
            return step(rows);
        std::lock_guard cache(CacheLock);
        step(Contacts);
    };
    std::vector<QString> mobiles;
    std::vector<long> stored, values;
    withContacts([&](const std::vector<CUser> &contacts) {
        for (const CUser &contact : contacts) {
            // Mobiles are case-folded once, and each lookup folds its entry the same way.
            mobiles.push_back(contact.ContactInfoStr[1].toCaseFolded());
            stored.push_back(contact.GetIntColumn(column));
        }
    });
    // values starts equal to stored; only positions whose value ends up different become changes.
    values = stored;
    // An entry of n characters matches the mobiles whose last n characters equal it (a shorter
    // mobile never does): one index of the mobiles' endings for each entry length.
    QHash<qsizetype, QHash<QString, std::vector<int>>> byEnding;
    // The index for an entry length is built the first time an entry of that length is seen, so
    // entries of two lengths scan the mobiles twice. An entry "5551234" matches a mobile
    // "0405551234" by its last 7 characters.
    const auto matches = [&](const QString &number) -> const std::vector<int> * {
        auto length = byEnding.find(number.size());
        if (length == byEnding.end()) {
            length = byEnding.insert(number.size(), {});
            for (size_t i = 0; i < mobiles.size(); ++i)
                if (mobiles[i].size() >= number.size())
                    (*length)[mobiles[i].right(number.size())].push_back(int(i));
        }
        const auto found = length->constFind(number.toCaseFolded());
        // Null when no mobile ends in the entry.
        return found == length->constEnd() ? nullptr : &*found;
    };
    bar.SetTitle(QStringLiteral("Import DNC Progress"));
    bar.SetRange(0, total);
    bar.SetStep(1);
    for (int k = 0; k < total; ++k) {
        // A cancel stops before any write, whatever was matched so far.
        if (bar.Cancelled()) {
            Log(CDebugTool::Note, QStringLiteral("Address Book: the do-not-call import was "
                                                 "cancelled; nothing was changed"));
            return Cancelled;
        }
        const QString &number = entries[size_t(k)].ContactInfoStr[0];
        // The entry's value is written to each matched contact; 1 is the unsubscribed value
        // SetSubscriptionByMobile writes.
        const long value = entries[size_t(k)].ContactInfoInt[0];
        // Only digits count: "555-12" has 5. An entry with fewer than MinDNCDigits is counted,
        // logged and matches nothing.
        if (std::count_if(number.begin(), number.end(), [](QChar c) { return c.isDigit(); })
            < MinDNCDigits) {
            ++skipped;
            Log(CDebugTool::Attention, QStringLiteral("Address Book: do-not-call entry \"%1\" "
                                                      "has fewer than %2 digits and is skipped")
                                           .arg(number, QString::number(MinDNCDigits)));
        } else if (const std::vector<int> *positions = matches(number)) {
            for (int i : *positions) {
                // Not being on the register never overrides the "NO" a contact had.
                if (value == 0 && stored[size_t(i)] == 1)
                    continue;
                // A later entry that matches the same contact overrides an earlier one.
                values[size_t(i)] = value;
            }
        }
        bar.SetText(
            QStringLiteral("Updating %1 percent complete").arg(qint64(k + 1) * 100 / total));
        bar.StepIt();
    }
    // Checked again after the last entry, so a cancel on the final step still writes nothing.
    if (bar.Cancelled())
        return Cancelled;
    std::vector<Change> changes;
    // Changes start from the rows as they are at this step: for the cached engine, the cache under
    // CacheLock.
    withContacts([&](const std::vector<CUser> &contacts) {
        for (size_t i = 0; i < contacts.size(); ++i)
            if (values[i] != stored[i]) {
                changes.push_back({i, contacts[i]});
                changes.back().contact.SetIntColumn(values[i], column);
            }
    });
    const QString operation = QStringLiteral("Importing the do-not-call list");
    // The server engine commits its open transaction, even with no changes; the cached engine
    // writes in a transaction of its own that begins only here.
    const bool written = transaction
                             ? WriteRows(changes, operation) && Finish(*transaction, operation)
                             : WriteChanges(changes, operation);
    if (written)
        ApplyToCache(changes);
    // The warning about skipped entries is posted whether or not the write succeeded.
    if (skipped)
        vexa::platform::Notifier::Post(
            QStringLiteral("%1 do-not-call entries with fewer than %2 digits were skipped.")
                .arg(skipped)
                .arg(MinDNCDigits),
            QStringLiteral("Import DNC"), vexa::platform::NoticeKind::Warning);
    return written ? Ok : DatabaseFailed;
}

int CAddrBkEngine::SetSMSQuota(long userID, const QString &quota)
{
    const int column = TextFieldColumn(QStringLiteral("SMS Quota"));
    if (column < 2) { // never the name or the mobile
        Log(CDebugTool::Attention,
            QStringLiteral("Address Book: the layout has no \"SMS Quota\" field; "
                           "the quota is not stored"));
        return Ok;
    }
    return ChangeContacts(QStringLiteral("Setting the SMS quota"),
                          [&](const std::vector<CUser> &contacts, std::vector<Change> &changes) {
                              // The quota goes into ContactInfoStr at the field's index; a missing
                              // UserID writes nothing and returns Ok.
                              if (const int i = FirstByUserID(contacts, userID); i >= 0) {
                                  changes.push_back({size_t(i), contacts[size_t(i)]});
                                  changes.back().contact.ContactInfoStr[size_t(column)] = quota;
                              }
                          });
}
