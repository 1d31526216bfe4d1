// Every message window shows its recipients and message types through these two functions: a
// group listed after a contact, a deleted contact shown as a blank entry, or an HTTP type offered
// without the gateway would send messages other than the user meant.
#include "ui/support/enginesfixture.h"
#include "ui/widgets/messagetypes.h"
#include "ui/widgets/recipienttext.h"

#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "platform/inifile.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

using MessageListsTest = vexa::test::EnginesTest;

QStringList Items(const QComboBox &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

} // namespace

TEST_F(MessageListsTest, RecipientTextPutsGroupsFirstAndSkipsWhatIsGone)
{
    CUser alpha, beta;
    alpha.ContactInfoStr[0] = "Alpha";
    beta.ContactInfoStr[0] = "Beta";
    ASSERT_EQ(AddressBook().AddContact(alpha), 0);
    ASSERT_EQ(AddressBook().AddContact(beta), 0);
    long staff = 0, clients = 0;
    ASSERT_EQ(AddressBook().AddGroup("Staff", {}, {}, &staff), 0);
    ASSERT_EQ(AddressBook().AddGroup("Clients", {}, {}, &clients), 0);
    using R = CRecipient;
    // 999 and 998 were never added, and kind 5 is neither Contact nor Group, so the expected text
    // has no entry for any of these three.
    const std::vector<CRecipient> recipients{
        R(R::Contact, alpha.UserID), R(R::Group, staff),   R(R::Contact, 999), R(R::Group, 998),
        R(R::Contact, beta.UserID),  R(R::Group, clients), R(5, staff)};
    // Groups come before contacts, each group marked "#" and each entry ending in ";"; within each
    // kind the input order is kept.
    EXPECT_EQ(vexa::ui::RecipientText(recipients), "#Staff;#Clients;Alpha;Beta;");
    // A std::list of the same recipients gives the same text, so any container of recipients will
    // do.
    EXPECT_EQ(vexa::ui::RecipientText(std::list<CRecipient>(recipients.begin(), recipients.end())),
              "#Staff;#Clients;Alpha;Beta;");
    // An empty container gives an empty string, with no separator.
    EXPECT_EQ(vexa::ui::RecipientText(std::vector<CRecipient>{}), "");
}

TEST_F(MessageListsTest, HttpTypesOnlyWithTheGatewayAndAMissingTypeSelectsNothing)
{
    const QStringList modem{"Normal Text via modem", "8-Bit Data via modem",
                            "Unicode Text via modem"};
    QComboBox list;
    // This stale entry shows that FillMessageTypes empties the box before filling it.
    list.addItem("left over");
    vexa::ui::FillMessageTypes(&list);
    EXPECT_EQ(Items(list), modem);
    // Each pair is a type and the index it should select: type 2 is row 2, while types 3 and -1
    // have no row and leave nothing selected.
    for (const auto &[type, selected] : {std::pair{2, 2}, std::pair{3, -1}, std::pair{-1, -1}}) {
        vexa::ui::SelectMessageType(&list, type);
        EXPECT_EQ(list.currentIndex(), selected) << type;
    }

    // Turning on HasHTTPSMS and reloading the settings is what adds the two HTTP types, as rows 3
    // and 4.
    vexa::platform::IniFile::Write(m_folder.File("General.ini"), "HTTPSMS", "HasHTTPSMS", "1");
    CResourceHandler::GetInstance()->LoadSettings();
    // The refill replaces the three earlier rows rather than appending to them, giving five in
    // all.
    vexa::ui::FillMessageTypes(&list);
    EXPECT_EQ(Items(list), modem + QStringList({"Normal Text via HTTP", "Unicode Text via HTTP"}));
    vexa::ui::SelectMessageType(&list, 4);
    EXPECT_EQ(list.currentIndex(), 4);
    vexa::ui::SelectMessageType(&list, 5);
    EXPECT_EQ(list.currentIndex(), -1);
}
