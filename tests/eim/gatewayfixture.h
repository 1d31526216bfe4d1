#pragma once

#include "core/resourcehandler.h"
#include "eim/httpsmsmanager.h"
#include "eim/mailbox.h"
#include "httpgateway/httpgateway.h"
#include "support/tempdatafolder.h"

#include <gtest/gtest.h>
#include <map>

namespace vexa::test {

// A small address book: contacts by UserID, groups by GrpID, the default area code.
class FakeContacts : public IGatewayContacts
{
public:
    struct Contact
    {
        QString name;
        QString firstName;
        QString mobile; // empty: none
        bool subscribed = true;
        QString remarks; // fills <<Remarks>>
    };

    bool FindUserIDByMobile(long &userID, const QString &mobile) override;
    bool IsSMSSubscribed(long userID) override { return contacts.at(userID).subscribed; }
    bool GetUseFirstName() override { return useFirstName; }
    bool GetFirstNameByUserID(long userID, QString &firstName) override;
    bool GetNameByUserID(long userID, QString &name) override;
    void ReplaceContactTags(QString &message, long userID) override;
    QString GetDefaultAreaCode() override { return areaCode; }
    void GetGroupMobiles(long grpID, std::vector<QString> &mobiles) override;
    void GetGroupMemberIDs(long grpID, std::vector<long> &userIDs) override;
    bool GetMobileByUserID(long userID, QString &mobile) override;

    std::map<long, Contact> contacts;
    std::map<long, std::vector<long>> groups;
    QString areaCode = "+65";
    bool useFirstName = false;
};

// A data folder whose General.ini points the gateway settings at a loopback gateway, and a
// gateway interface made on them that records its transaction rows. Message tag 1 is
// "<Name>", tag 2 "<Number>".
class GatewayTest : public ::testing::Test
{
protected:
    GatewayTest();
    ~GatewayTest() override;

    // Rewrites [HTTPSMS] and reloads it; Port is the gateway's.
    void WriteSettings(const QString &username, const QString &password, const QString &sender,
                       const QString &object = "cgi-bin/sendsms");
    std::unique_ptr<CHTTPSMSManager> Make(std::chrono::milliseconds httpTimeout
                                          = std::chrono::seconds(10));
    QString DebugLog() const;

    TempDataFolder folder;
    testing::HttpGateway gateway;
    std::shared_ptr<FakeContacts> contacts = std::make_shared<FakeContacts>();
    CMailBox<HTTPSMS_TRANSACTION> rows;
    // Whether the transaction log holds the sending, asked before every number; never when empty.
    std::function<bool()> sendingHeld;
    // Authorities the gateways made by Make trust besides the system's.
    QList<QSslCertificate> trusted;
};

} // namespace vexa::test
