/*
 * Imports a chunk of contacts in a single write pass of the address book engine. Records with
 * UserID 0 become new contacts numbered from one allocated block, and the others are merged into
 * the stored contact with that UserID. Two views serve the collection: current reads a position's
 * latest state, and working makes a change copy the first time a stored position is written. The
 * stored list handed over by WithContacts is only read. New rows are inserted and changed rows
 * updated before the commit, and the cache, the caller's records and the notes are touched only
 * after it.
 */
#include "addrbkengine.h"

#include "core/debugtool.h"
#include "grpidlist.h"
#include "platform/clock.h"

#include <QHash>
#include <algorithm>
#include <limits>

using vexa::platform::Transaction;

// One transaction for a chunk of imported records. The records are taken in order exactly as
// MergeContact and AddContact would take them one by one: every change (a merge, the points a
// referral earns, also for a contact merged or added earlier in the chunk) is made on a working
// copy, and the copies are written together, so a refused row leaves the chunk unwritten.
int CAddrBkEngine::StoreContacts(std::vector<CUser> &records)
{
    const QString operation = QStringLiteral("Importing contacts");
    // Counted first so one block of UserIDs can be allocated inside the transaction; records with
    // a nonzero UserID are merges and need none.
    const long adds = long(std::count_if(records.begin(), records.end(),
                                         [](const CUser &record) { return record.UserID == 0; }));
    // Read once, before any lock is taken; every award in the chunk adds this same amount.
    const qint64 points = Host().PointsPerReferral();
    QStringList notes;
    auto dbLock = LockDatabase();
    Transaction transaction(Table().DataSource(), WriteLock);
    if (!Begun(transaction, operation))
        return DatabaseFailed;
    long first = 0;
    // Skipped when the chunk holds only merges. first is the UserID of the first new record: with
    // first 500 and three adds, the new contacts get 500, 501 and 502 in record order.
    if (adds > 0 && !AllocateUserIDs(adds, first))
        return DatabaseFailed;
    const QDateTime now = vexa::platform::Clock::Now();
    std::vector<CUser> added;
    std::vector<Change> changes;
    const bool read = WithContacts([&](std::vector<CUser> &contacts) {
        // Positions at or past existing address the contacts added in this chunk: with 10 stored
        // contacts, position 12 is added[2].
        const size_t existing = contacts.size();
        QHash<size_t, size_t> changed; // position in contacts -> index in changes
        // Latest state of a position without creating a change: the added copy, else the pending
        // change, else the stored row.
        const auto current = [&](size_t position) -> const CUser & {
            if (position >= existing)
                return added[position - existing];
            const auto it = changed.constFind(position);
            return it == changed.constEnd() ? contacts[position] : changes[*it].contact;
        };
        // The writing counterpart of current: a stored row gets a Change holding a copy on its
        // first write, and later writes in the chunk go to that same copy, so a contact changed
        // twice is written once with both changes.
        const auto working = [&](size_t position) -> CUser & {
            if (position >= existing)
                return added[position - existing];
            auto it = changed.find(position);
            if (it == changed.end()) {
                changes.push_back({position, contacts[position]});
                it = changed.insert(position, changes.size() - 1);
            }
            return changes[*it].contact;
        };
        // "User ID" texts of the contacts as they were, built at the first award by UserID.
        QHash<QString, std::vector<size_t>> byUserIDText;
        // Returns a position as current and working take it, or -1 when no contact matches; by
        // mobile, the stored contacts are searched before those added in this chunk.
        const auto findReferrer = [&](const QString &referrer, bool byUserID) -> long {
            if (!byUserID) {
                if (const int i = FirstByMobile(contacts, referrer); i >= 0)
                    return i;
                for (size_t k = 0; k < added.size(); ++k)
                    if (IsSameMobile(added[k].ContactInfoStr[1], referrer))
                        return long(existing + k);
                return -1;
            }
            const unsigned column = unsigned(UserIDColumn);
            const auto same = [&](size_t position) {
                return current(position).GetStrColumn(column).compare(referrer, Qt::CaseInsensitive)
                       == 0;
            };
            // Keys are case-folded to agree with the case-insensitive comparison in same.
            if (byUserIDText.isEmpty())
                for (size_t i = 0; i < existing; ++i)
                    byUserIDText[contacts[i].GetStrColumn(column).toCaseFolded()].push_back(i);
            long found = -1;
            // The index holds texts from before the chunk, so each candidate is checked again
            // against its current text; the first that still matches is the lowest such position.
            for (size_t i : byUserIDText.value(referrer.toCaseFolded()))
                if (same(i)) {
                    found = long(i);
                    break;
                }
            for (const Change &change : changes) // merged in this chunk: their text may be new
                if ((found < 0 || long(change.position) < found) && same(change.position))
                    found = long(change.position);
            // Contacts added in this chunk stand after every stored one, so they are searched only
            // when no stored contact matched.
            for (size_t k = 0; found < 0 && k < added.size(); ++k)
                if (same(existing + k))
                    found = long(existing + k);
            return found;
        };
        // Follows AwardFor and Award for a single referral, but its notes wait in notes until the
        // commit and the points go to the working copy instead of a pass of their own.
        const auto award = [&](const CUser &contact, quint8 kind) {
            const bool byUserID = kind == ByReferrerID;
            if (ReferralToSelf(contact, byUserID)) {
                notes << QStringLiteral("Address Book: contact %1 refers to itself; no referral "
                                        "points")
                             .arg(contact.UserID);
                return;
            }
            if (MembershipPointsColumn < 0 || (byUserID && UserIDColumn < 0)) {
                notes << QStringLiteral("Address Book: the layout has no \"Membership Points\" "
                                        "or \"User ID\" field; no referral points awarded");
                return;
            }
            // A referrer that no contact matches awards nothing and leaves no note.
            const long position = findReferrer(ReferrerText(contact, byUserID), byUserID);
            if (position < 0)
                return;
            QString &text
                = working(size_t(position)).GetStrColumn(unsigned(MembershipPointsColumn));
            text = QString::number(std::clamp<qint64>(vexa::addressbook::LeadingInt(text) + points,
                                                      std::numeric_limits<qint32>::min(),
                                                      std::numeric_limits<qint32>::max()));
        };
        // Records are taken in their given order, so a referral in a later record can find a
        // contact added or merged earlier in the same chunk.
        for (const CUser &record : records) {
            if (record.UserID != 0) {
                const int i = FirstByUserID(contacts, record.UserID);
                if (i < 0)
                    continue; // the contact is gone: MergeContact changes nothing either
                // The award kind compares the record with the contact's current state, earlier
                // merges in this chunk included, as a run of MergeContact calls would.
                const CUser &before = current(size_t(i));
                const quint8 kind
                    = AwardKind(ReferrerText(record, true), ReferrerText(record, false),
                                ReferrerText(before, true), ReferrerText(before, false));
                CUser &merged = working(size_t(i));
                MergeInto(merged, record);
                // Copied because award may call working, whose push into changes can reallocate
                // the vector that merged refers into.
                const CUser copy = merged;
                if (kind != NoReferral)
                    award(copy, kind);
                continue;
            }
            // A new row gets the next UserID of the block and, when the layout has "Date Added",
            // the one timestamp shared by the whole chunk.
            CUser contact = record;
            contact.UserID = first + long(added.size());
            contact.GrpIDList.clear();
            if (DateAddedColumn >= 0)
                contact.SetDateColumn(&now, unsigned(DateAddedColumn));
            added.push_back(contact);
            // A Referrer ID is used first; the Referrer Mobile only when the ID text is empty or
            // its column is missing.
            if (!ReferrerText(contact, true).isEmpty())
                award(contact, ByReferrerID);
            else if (!ReferrerText(contact, false).isEmpty())
                award(contact, ByReferrerMobile);
        }
    });
    // A failed read returns here, before any insert and without a commit.
    if (!read)
        return DatabaseFailed;
    // New rows are inserted before the changed rows are updated; any refused row returns before
    // Finish, so nothing of the chunk is committed.
    for (const CUser &contact : added) {
        QString error;
        if (!Table().Insert(contact, &error)) {
            ReportDatabaseError(operation, error);
            return DatabaseFailed;
        }
    }
    if (!WriteRows(changes, operation) || !Finish(transaction, operation))
        return DatabaseFailed;
    // The cache changes only after the commit: the changed positions first, then the new contacts
    // appended at the end, so the positions held in changes still point at the right rows.
    ApplyToCache(changes);
    if (Cached()) {
        std::lock_guard cache(CacheLock);
        Contacts.insert(Contacts.end(), added.begin(), added.end());
    }
    // The caller's records with UserID 0 take, in the same order, the UserIDs and dates of the
    // added contacts, which were built from them in that order.
    size_t next = 0;
    for (CUser &record : records)
        if (record.UserID == 0) {
            record.UserID = added[next].UserID;
            record.ContactInfoDate = added[next].ContactInfoDate;
            ++next;
        }
    // Reached only on success, so a chunk that was not written logs none of its notes.
    for (const QString &note : std::as_const(notes))
        Log(CDebugTool::Note, note);
    return Ok;
}
