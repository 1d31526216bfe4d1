#pragma once

#include "scheduling/msgtagservice.h"

#include <QString>
#include <vector>

// What the HTTP gateway and the modems ask of the address book: subscription checks, names for
// the message tags, numbers of groups and contacts, and the default area code. The program's form
// reaches the address book through the resource handler; tests give a small directory of their
// own.
class IGatewayContacts : public IMsgTagContacts
{
public:
    virtual bool IsSMSSubscribed(long userID) = 0;
    virtual QString GetDefaultAreaCode() = 0;
    virtual void GetGroupMobiles(long grpID, std::vector<QString> &mobiles) = 0;
    virtual void GetGroupMemberIDs(long grpID, std::vector<long> &userIDs) = 0;
    virtual bool GetMobileByUserID(long userID, QString &mobile) = 0;
    // The contact's "Remarks 1" to "Remarks 5" (empty where the layout has no such field).
    virtual void GetContactRemarks(long userID, QString (&remarks)[5])
    {
        (void)userID;
        for (QString &remark : remarks)
            remark.clear();
    }
};

// The address book the resource handler holds at the moment of each call. Without one (not
// started, or already cleaned up) no number belongs to a contact and groups have no members.
class CResourceHandlerGatewayContacts : public IGatewayContacts
{
public:
    bool FindUserIDByMobile(long &userID, const QString &mobile) override;
    bool IsSMSSubscribed(long userID) override;
    bool GetUseFirstName() override;
    bool GetFirstNameByUserID(long userID, QString &firstName) override;
    bool GetNameByUserID(long userID, QString &name) override;
    void ReplaceContactTags(QString &message, long userID) override;
    QString GetDefaultAreaCode() override;
    void GetGroupMobiles(long grpID, std::vector<QString> &mobiles) override;
    void GetGroupMemberIDs(long grpID, std::vector<long> &userIDs) override;
    bool GetMobileByUserID(long userID, QString &mobile) override;
    void GetContactRemarks(long userID, QString (&remarks)[5]) override;
};
