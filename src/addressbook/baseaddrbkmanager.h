#pragma once

#include "addrbkhost.h"
#include "advcontactquery.h"
#include "contactinfo.h"
#include "platform/progress.h"
#include "recipient.h"
#include "user.h"
#include "usergrp.h"
#include "virtualuser.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The address book as the rest of the system sees it. The base keeps the settings of
// AddressBook.ini, builds the contact-info layout and implements the rules that do not depend on
// where the contacts live; the local engine (CAddressBookManager) and the server engine
// (CServerAddrBkManager) implement the rest.
class CBaseAddrBkManager
{
public:
    enum Result
    {
        Ok = 0,
        DatabaseFailed = 102, // a data source or table could not be used
        NoContactInfo = 103,  // no layout object
        AlgoNotFound = 105,   // a search-algorithm name no algorithm answers to
        NoSubscription = 106, // the layout has no "SMS Subscription" field
        RangeRefused = 107,   // a virtual group range that is reversed or too large
        Cancelled = 108,      // the user stopped a long operation; nothing of it was written
    };
    enum ReferralKind : quint8
    {
        NoReferral = 0,
        ByReferrerMobile = 1,
        ByReferrerID = 2
    };
    static constexpr quint64 MaxVirtualGroupContacts = 10000;

    // The host gives the database lock, the log and the points per referral; it must outlive the
    // engine. Without one the engine uses a StandaloneAddrBkHost of its own.
    explicit CBaseAddrBkManager(IAddrBkHost *host = nullptr);
    virtual ~CBaseAddrBkManager();
    CBaseAddrBkManager(const CBaseAddrBkManager &) = delete;
    CBaseAddrBkManager &operator=(const CBaseAddrBkManager &) = delete;

    virtual int Init() = 0;
    virtual void MapSpecialFields();
    virtual void CleanUp() = 0;
    virtual int LoadSettings();
    virtual int CreateContactInfo();
    // The layout's validation; with DuplicationCheck on, a contact whose mobile another contact
    // has also gets that contact's UserID and the duplicate message (the import then merges it).
    virtual bool ValidateContact(CUser &contact, QString &error);
    virtual bool IsContactValid(CUser &contact);
    static QDateTime AddMonths(const QDateTime &date, int months);

    virtual bool CheckDuplicateMobile(CUser &contact, QString &error) = 0;
    virtual int AddContacts(std::vector<CUser> &contacts, quint8 referralKind) = 0;
    virtual int AddContact(CUser &contact) = 0;
    // Stores imported records as one write, in order: a record with a UserID is merged into that
    // contact (MergeContact's rules and awards), any other is added (AddContact's rules and
    // awards; every one gets the same "Date Added"). 0 with the new UserIDs in the records, or
    // 102 with none of them stored.
    virtual int StoreContacts(std::vector<CUser> &records) = 0;
    virtual int AddVirtualGroupContacts(const CVirtualUser &group) = 0;
    // The new group's GrpID goes to newGrpID when given (only when the group was stored).
    virtual int AddGroup(const QString &name, const QString &description,
                         const std::vector<long> &members, long *newGrpID = nullptr)
        = 0;
    virtual int DeleteContacts(std::vector<long> &userIDs) = 0;
    virtual int DeleteGroup(long grpID) = 0;
    virtual int UpdateContact(const CUser &contact) = 0;
    virtual int UpdateGroup(long grpID, const QString &name, const QString &description,
                            const std::vector<long> &members)
        = 0;
    virtual long FindUserIDByNameAndMobile(const QString &name, const QString &mobile) = 0;
    virtual void ReplaceContactTags(QString &message, long userID) = 0;
    // Gives every contact whose mobile is the old one as typed (TypedMobileMatch) the new one;
    // with onlyUserIDs, only those of these contacts (the ones the user was shown and confirmed).
    virtual int ChangeMobileNumber(const QString &oldMobile, const QString &newMobile, int &count,
                                   const std::vector<long> *onlyUserIDs = nullptr)
        = 0;
    virtual int MergeContact(const CUser &contact) = 0;
    virtual long GetHighestID();
    virtual long GetHighestGrpID();
    virtual int AwardReferralPointsByMobile(const std::vector<QString> &mobiles) = 0;
    virtual int AwardReferralPointsByUserID(const std::vector<QString> &userIDTexts) = 0;
    virtual int SetRecallDates(const std::vector<CRecipient> &recipients) = 0;
    virtual long GetRecipientMobiles(std::vector<QString> &mobiles,
                                     const std::vector<CRecipient> &recipients, bool onlySubscribed)
        = 0;
    virtual void GetGroupRecipientMobiles(long grpID, std::vector<QString> &mobiles,
                                          bool onlySubscribed)
        = 0;
    virtual bool GetContactRecipientMobile(long userID, QString &mobile, bool onlySubscribed) = 0;
    // A progress window shows the advance; null runs silently. When the progress is cancelled
    // the import stops with nothing written and gives Cancelled.
    virtual int ImportDNCList(const std::vector<CUser> &entries,
                              vexa::platform::IProgress *progress = nullptr)
        = 0;
    virtual bool IsUserInGroup(long userID, long grpID) = 0;
    virtual bool GetNameByUserID(long userID, QString &name) = 0;
    virtual bool GetFirstNameByUserID(long userID, QString &firstName) = 0;
    virtual bool GetMobileByUserID(long userID, QString &mobile) = 0;
    virtual bool GetContact(long userID, CUser &contact) = 0;
    virtual bool FindUserIDByMobile(long &userID, const QString &mobile) = 0;
    virtual bool FindUserIDByMobileAndName(long &userID, const QString &mobile, const QString &name)
        = 0;
    virtual bool GetNameByMobile(QString &name, const QString &mobile) = 0;
    virtual bool FindContactsByName(std::vector<CUser> &contacts, const QString &text) = 0;
    virtual bool FindContactsByMobile(std::vector<CUser> &contacts, const QString &text) = 0;
    virtual void GetContactRemarks(long userID, QString &remark1, QString &remark2,
                                   QString &remark3, QString &remark4, QString &remark5)
        = 0;
    virtual void GetContactFieldText(long userID, const QString &fieldName, QString &text) = 0;
    virtual void GetSMSQuota(long userID, QString &quota) = 0;
    virtual long GetContactCount() = 0;
    virtual bool IsGroupMember(long grpID, long userID) = 0;
    virtual bool GetGroupInfo(long grpID, QString &name, QString &description) = 0;
    virtual void GetGroupMobiles(long grpID, std::vector<QString> &mobiles) = 0;
    virtual long GetGroupMemberIDs(long grpID, std::vector<long> &userIDs) = 0;
    virtual bool FindGroupIDByName(long &grpID, const QString &name) = 0;
    virtual void GetAllContacts(std::vector<CUser> &contacts) = 0;
    virtual void GetAllGroups(std::vector<CUserGrp> &groups) = 0;
    virtual long CountGroupMembers(long grpID) = 0;
    // The last-digits rule: with n the shorter length, n of 8 or more compares the rightmost n
    // characters, otherwise the whole texts; case is ignored and nothing is stripped.
    static bool IsSameMobile(const QString &a, const QString &b);
    // Whether a sender can be answered by SMS: an optional "+" and digits, nothing else (not a
    // name the network shows, nor the "Incoming Call" of a voice call).
    static bool IsPhoneNumber(const QString &text);
    virtual int SetSubscriptionByMobile(const QString &mobile, bool subscribe) = 0;
    virtual bool IsSMSSubscribed(long userID) = 0;
    virtual int SetSMSQuota(long userID, const QString &quota) = 0;
    virtual void RunAdvContactQuery(const CAdvContactQuery &query, std::vector<CRecipient> &found)
        = 0;
    virtual bool GetUseFirstName() const { return UseFirstName != 0; }

    // AddressBook.ini [General] settings; each setter writes its key at once. The texts are read
    // by engine threads while the settings page replaces them, so they are copied under TextLock.
    QString GetDefaultAreaCode() const;
    int GetIncludeAreaCode() const { return IncludeAreaCode; }
    int GetDefaultSMSSubscribe() const { return DefaultSMSSubscribe; }
    int GetLabel1029XPos() const { return Label1029XPos; }
    int GetDefImportDelimeter() const { return DefImportDelimeter; }
    int GetDuplicationCheck() const { return DuplicationCheck; }
    QString GetSSName() const;
    int GetAutoInsertUserID() const { return AutoInsertUserID; }
    int GetUserIDOffset() const { return UserIDOffset; }
    QString GetUserIDIni() const;
    // A mobile as the address book writes it (numberform.h): a "+" number as the library reads
    // it; with IncludeAreaCode on, a number without "+" in its international form for
    // DefaultAreaCode; otherwise as it stands.
    QString MobileWithAreaCode(const QString &mobile) const;
    // Which stored mobiles a number a user typed names: by the last-digits rule, those that match
    // it as typed or as the address book writes it (MobileWithAreaCode). So "0703334455" finds
    // the contact stored as "+46703334455", and still one stored as "0703334455" or
    // "+460703334455". The typed number is read once, here.
    std::function<bool(const QString &stored)> TypedMobileMatch(const QString &typed) const;
    void SetDefaultAreaCode(const QString &value);
    void SetIncludeAreaCode(int value);
    void SetDefaultSMSSubscribe(int value);
    void SetDefImportDelimeter(int value);
    void SetDuplicationCheck(int value);
    void SetSSName(const QString &value);
    void SetAutoInsertUserID(int value);
    void SetUserIDOffset(int value);
    void SetUserIDIni(const QString &value);
    void SetHighestID(long value);
    void SetHighestGrpID(long value);

    void Log(int level, const QString &text) const { m_host->Log(level, text); }
    IAddrBkHost &Host() const { return *m_host; }

    // Guards Contacts, Groups and the counters. Taken after the database lock, never before.
    mutable std::recursive_mutex CacheLock;
    std::unique_ptr<CContactInfo> ContactInfo;
    std::vector<CUser> Contacts;
    std::vector<CUserGrp> Groups;
    long HighestID = 0;
    long HighestGrpID = 0;
    int LayoutNumber = 20;
    // Guards the three text settings (DefaultAreaCode, SSName, UserIDIni): read them through
    // their getters.
    mutable std::mutex TextLock;
    QString DefaultAreaCode = QStringLiteral("+65");
    QString IniFileName = QStringLiteral("AddressBook.ini");
    int IncludeAreaCode = 1;
    int DefaultSMSSubscribe = 1;
    int DuplicationCheck = 0;
    QString GrpIDDelimiter = QStringLiteral(";");
    int DefImportDelimeter = 0;
    int Label1029XPos = 0;
    int UseFirstName = 1;
    long SavedHighestID = 0;
    long SavedHighestGrpID = 0;
    QString SSName;
    int AutoInsertUserID = 0;
    QString UserIDIni;
    int UserIDOffset = 0;
    // Columns of the special fields within their kind; -1 when the layout lacks the field, and
    // an operation that needs an unmapped field does nothing and logs it.
    int ReferrerMobileColumn = -1;
    int ReferrerIDColumn = -1;
    int MembershipPointsColumn = -1;
    int UserIDColumn = -1;
    int DateAddedColumn = -1;
    int RecallDateColumn = -1;
    int SMSSubscriptionColumn = -1;

protected:
    // The start both engines share: settings, layout, special fields; 0 or the first failure.
    int PrepareEngine();
    // Cleans up and drops the layout.
    void ReleaseContactInfo();
    void WriteSetting(const char *key, const QString &value) const;
    // Replaces a text setting under TextLock, then writes its key.
    void StoreText(QString &member, const char *key, const QString &value);
    // Stores a setting and writes its key at once; a failed write is not reported.
    template <class T, class V> void Store(T &member, const char *key, const V &value)
    {
        member = value;
        if constexpr (std::is_same_v<T, QString>)
            WriteSetting(key, value);
        else
            WriteSetting(key, QString::number(value));
    }

private:
    std::unique_ptr<IAddrBkHost> m_ownHost;
    IAddrBkHost *m_host;
};
