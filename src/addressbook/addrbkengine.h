#pragma once

#include "baseaddrbkmanager.h"
#include "contactindex.h"
#include "platform/database.h"
#include "userset.h"

#include <functional>
#include <optional>

// The operations both engines share. The local engine runs them over its cache, the server
// engine over the rows it reads from its table on every call; every write goes to the table
// first and only what was written reaches the contacts in memory.
class CAddrBkEngine : public CBaseAddrBkManager
{
public:
    bool CheckDuplicateMobile(CUser &contact, QString &error) override;
    int AddContacts(std::vector<CUser> &contacts, quint8 referralKind) override;
    int AddContact(CUser &contact) override;
    int StoreContacts(std::vector<CUser> &records) override;
    int AddVirtualGroupContacts(const CVirtualUser &group) override;
    int AddGroup(const QString &name, const QString &description, const std::vector<long> &members,
                 long *newGrpID = nullptr) override;
    int DeleteContacts(std::vector<long> &userIDs) override;
    int DeleteGroup(long grpID) override;
    int UpdateContact(const CUser &contact) override;
    int UpdateGroup(long grpID, const QString &name, const QString &description,
                    const std::vector<long> &members) override;
    long FindUserIDByNameAndMobile(const QString &name, const QString &mobile) override;
    void ReplaceContactTags(QString &message, long userID) override;
    int ChangeMobileNumber(const QString &oldMobile, const QString &newMobile, int &count,
                           const std::vector<long> *onlyUserIDs = nullptr) override;
    int MergeContact(const CUser &contact) override;
    int AwardReferralPointsByMobile(const std::vector<QString> &mobiles) override;
    int AwardReferralPointsByUserID(const std::vector<QString> &userIDTexts) override;
    int SetRecallDates(const std::vector<CRecipient> &recipients) override;
    long GetRecipientMobiles(std::vector<QString> &mobiles,
                             const std::vector<CRecipient> &recipients,
                             bool onlySubscribed) override;
    void GetGroupRecipientMobiles(long grpID, std::vector<QString> &mobiles,
                                  bool onlySubscribed) override;
    bool GetContactRecipientMobile(long userID, QString &mobile, bool onlySubscribed) override;
    int ImportDNCList(const std::vector<CUser> &entries,
                      vexa::platform::IProgress *progress) override;
    bool IsUserInGroup(long userID, long grpID) override;
    bool GetNameByUserID(long userID, QString &name) override;
    bool GetFirstNameByUserID(long userID, QString &firstName) override;
    bool GetMobileByUserID(long userID, QString &mobile) override;
    bool GetContact(long userID, CUser &contact) override;
    bool FindUserIDByMobile(long &userID, const QString &mobile) override;
    bool FindUserIDByMobileAndName(long &userID, const QString &mobile,
                                   const QString &name) override;
    bool GetNameByMobile(QString &name, const QString &mobile) override;
    bool FindContactsByName(std::vector<CUser> &contacts, const QString &text) override;
    bool FindContactsByMobile(std::vector<CUser> &contacts, const QString &text) override;
    void GetContactRemarks(long userID, QString &remark1, QString &remark2, QString &remark3,
                           QString &remark4, QString &remark5) override;
    void GetContactFieldText(long userID, const QString &fieldName, QString &text) override;
    void GetSMSQuota(long userID, QString &quota) override;
    long GetContactCount() override;
    bool IsGroupMember(long grpID, long userID) override;
    bool GetGroupInfo(long grpID, QString &name, QString &description) override;
    void GetGroupMobiles(long grpID, std::vector<QString> &mobiles) override;
    long GetGroupMemberIDs(long grpID, std::vector<long> &userIDs) override;
    bool FindGroupIDByName(long &grpID, const QString &name) override;
    void GetAllContacts(std::vector<CUser> &contacts) override;
    void GetAllGroups(std::vector<CUserGrp> &groups) override;
    long CountGroupMembers(long grpID) override;
    int SetSubscriptionByMobile(const QString &mobile, bool subscribe) override;
    bool IsSMSSubscribed(long userID) override;
    int SetSMSQuota(long userID, const QString &quota) override;
    void RunAdvContactQuery(const CAdvContactQuery &query, std::vector<CRecipient> &found) override;

    // The do-not-call entries shorter than this many digits are skipped: they would match most of
    // the address book by their last digits.
    static constexpr int MinDNCDigits = 6;

protected:
    CAddrBkEngine(IAddrBkHost *host, const QString &dataSource, bool cached);

    const CUserSet &Table() const { return m_table; }
    bool Cached() const { return m_cached; }

    // The database lock for a write pass (the local engine's); the server engine takes none.
    std::unique_lock<std::recursive_mutex> LockDatabase();
    // Runs the step over the contacts: the cache under CacheLock, or the rows just read from the
    // table. False when the table could not be read (the step did not run).
    using ContactsStep = std::function<void(std::vector<CUser> &)>;
    bool WithContacts(const ContactsStep &step);
    using GroupsStep = std::function<void(std::vector<CUserGrp> &)>;
    bool WithGroups(const GroupsStep &step);
    // Hands out count new UserIDs (the first is returned in first) or one GrpID. The local
    // engine counts in memory and saves the counter at once; the server engine asks the table.
    virtual bool AllocateUserIDs(long count, long &first) = 0;
    virtual bool AllocateGrpID(long &grpID) = 0;
    // The cache changed in place (not only by appends).
    void ContactsChanged() { m_index.Invalidate(); }
    // A database failure of an operation: logged and shown to the user through the notifier.
    void ReportDatabaseError(const QString &operation, const QString &error) const;

    // Runs the step on the first contact with the UserID; false when there is none.
    bool WithContactAt(long userID, const std::function<void(CUser &)> &step);
    // The position of the first contact with the UserID or matching the mobile, -1 when none.
    int FirstByUserID(const std::vector<CUser> &contacts, long userID);
    int FirstByMobile(const std::vector<CUser> &contacts, const QString &mobile,
                      const std::function<bool(const CUser &)> &also = {});

private:
    static const QString WriteLock;
    // The referral award an update or merge earns by the referrer texts, new against stored.
    static quint8 AwardKind(const QString &newID, const QString &newMobile, const QString &storedID,
                            const QString &storedMobile);
    // MergeContact's rule: the record's set columns over the stored ones, its new groups added.
    static void MergeInto(CUser &stored, const CUser &record);
    // The new groups of a contact, or nothing for a contact the pass leaves alone.
    using GroupsRebuild = std::function<std::optional<std::vector<long>>(const CUser &)>;
    struct Change
    {
        size_t position;
        CUser contact;
    };
    // Writes the changed contacts in one transaction; false (nothing written) when the table
    // refused. Only then does ApplyToCache put exactly those contacts into the cache.
    bool WriteChanges(const std::vector<Change> &changes, const QString &operation);
    void ApplyToCache(const std::vector<Change> &changes);
    bool WriteRows(const std::vector<Change> &changes, const QString &operation);
    // A write pass that changes existing contacts: under the database lock the collector picks
    // the changes from the contacts, they are written, then applied to the cache. 0 or 102.
    using Collector = std::function<void(const std::vector<CUser> &, std::vector<Change> &)>;
    int ChangeContacts(const QString &operation, const Collector &collect);
    // A write pass on one group row and the memberships: the group row step runs inside the
    // transaction, the cache step (local engine) after the commit.
    int GroupPass(const QString &operation, const std::function<bool(QString *)> &writeGroupRow,
                  const GroupsRebuild &rebuild, const std::function<void()> &cacheGroups);
    bool Begun(const vexa::platform::Transaction &transaction, const QString &operation);
    bool Finish(vexa::platform::Transaction &transaction, const QString &operation);
    int AddNewContacts(std::vector<CUser> &contacts, const QString &operation);
    int Award(const std::vector<QString> &referrers, bool byUserID);
    void AwardFor(const CUser &contact, quint8 kind);
    QString ReferrerText(const CUser &contact, bool byUserID) const;
    bool ReferralToSelf(const CUser &contact, bool byUserID) const;
    QString FieldValueText(const CContactField &field, const CUser &contact) const;
    int SubscriptionValue(const CUser &contact) const;
    int TextFieldColumn(const QString &name) const;

    CUserSet m_table;
    bool m_cached;
    CContactIndex m_index;
};
