/*
 * Backs the gateway tests with an in-memory address book and a fixture that builds managers
 * against a loopback gateway. FakeContacts answers from its two maps through map::at, so an
 * unknown UserID or GrpID throws std::out_of_range instead of returning false. GatewayTest
 * switches debugging on and writes default settings when built. Make then hands each manager the
 * fixture's shared contacts, transaction mailbox, sendingHeld hook and trusted authorities, and
 * the resource handler singleton is released at teardown.
 */
#include "gatewayfixture.h"

#include <QDir>

namespace vexa::test {

bool FakeContacts::FindUserIDByMobile(long &userID, const QString &mobile)
{
    // Scans in UserID order, so with duplicate mobiles the lowest UserID wins; an empty mobile
    // never matches, even an empty query.
    for (const auto &[id, contact] : contacts)
        if (!contact.mobile.isEmpty() && contact.mobile == mobile) {
            userID = id;
            return true;
        }
    return false;
}

bool FakeContacts::GetFirstNameByUserID(long userID, QString &firstName)
{
    firstName = contacts.at(userID).firstName;
    return true;
}

bool FakeContacts::GetNameByUserID(long userID, QString &name)
{
    name = contacts.at(userID).name;
    return true;
}

void FakeContacts::ReplaceContactTags(QString &message, long userID)
{
    // Every occurrence is replaced; empty remarks simply delete the tag.
    message.replace("<<Remarks>>", contacts.at(userID).remarks);
}

void FakeContacts::GetGroupMobiles(long grpID, std::vector<QString> &mobiles)
{
    // As the address book does: a member without a mobile adds an empty one.
    for (long userID : groups.at(grpID))
        mobiles.push_back(contacts.at(userID).mobile);
}

void FakeContacts::GetGroupMemberIDs(long grpID, std::vector<long> &userIDs)
{
    const std::vector<long> &members = groups.at(grpID);
    // Appends rather than clears, so members of several groups collect in one vector, duplicates
    // kept.
    userIDs.insert(userIDs.end(), members.begin(), members.end());
}

bool FakeContacts::GetMobileByUserID(long userID, QString &mobile)
{
    mobile = contacts.at(userID).mobile;
    // The empty string is still assigned; false means only that the contact has no mobile.
    return !mobile.isEmpty();
}

GatewayTest::GatewayTest()
{
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    WriteSettings("shop", "secret", "VexaShop");
}

GatewayTest::~GatewayTest()
{
    CResourceHandler::Release();
}

void GatewayTest::WriteSettings(const QString &username, const QString &password,
                                const QString &sender, const QString &object)
{
    // The four-string arg fills %1 to %4 in one pass and leaves %5, which the second arg fills
    // with the gateway's port.
    folder.WriteFile("General.ini", QString("[HTTPSMS]\nUsername=%1\nPassword=%2\nSender=%3\n"
                                            "Server=127.0.0.1\nObject=%4\nPort=%5\n")
                                        .arg(username, password, sender, object)
                                        .arg(gateway.Port())
                                        .toUtf8());
    // Reloading here lets a test call WriteSettings again to change settings before Make.
    CResourceHandler::GetInstance()->LoadSettings();
}

std::unique_ptr<CHTTPSMSManager> GatewayTest::Make(std::chrono::milliseconds httpTimeout)
{
    HTTPSMSServices services;
    services.contacts = contacts;
    services.msgTag = [](int id) {
        // Any other tag ID, such as 3, gives an empty string.
        return id == 1 ? QString("<Name>") : id == 2 ? QString("<Number>") : QString();
    };
    services.addTransaction = [this](const HTTPSMS_TRANSACTION &row) { rows.Add(row); };
    // Read at call time through this, so a test may set sendingHeld after Make.
    services.sendingHeld = [this] { return sendingHeld && sendingHeld(); };
    services.httpTimeout = httpTimeout;
    services.systemProxy = false;
    // Copied now, so certificates must be added to trusted before Make.
    services.extraCaCertificates = trusted;
    return std::make_unique<CHTTPSMSManager>(std::move(services));
}

QString GatewayTest::DebugLog() const
{
    return QString::fromUtf8(folder.DebugLog());
}

} // namespace vexa::test
