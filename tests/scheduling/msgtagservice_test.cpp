// The message-tag service personalises every text that leaves through the HTTP gateway, the
// agent side and the modems: a tag left as typed, a name cut mid-word or another contact's name
// is what the customer reads. The service runs here as the program runs it, on the scheduler's
// template editor with its standard [MsgTag] rows and a real address book.
#include "schedulerfixture.h"

#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "scheduling/msgtagservice.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

class MsgTagServiceTest : public SchedulerTest
{
protected:
    MsgTagServiceTest()
    {
        StartAddressBook();
        StartScheduler();
    }

    long AddContact(const QString &name, const QString &mobile, const QString &firstName,
                    const QString &lastName)
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1] = mobile;
        contact.ContactInfoStr[2] = firstName;
        contact.ContactInfoStr[3] = lastName;
        EXPECT_EQ(m_addressBook->AddContact(contact), 0);
        return contact.UserID;
    }
};

TEST_F(MsgTagServiceTest, FillsTheRecipientsNameNumberAndFieldsWithTheEditorsTags)
{
    const CMsgTagService service; // the program's: editor and address book of the handler
    EXPECT_EQ("{Name}", service.GetMsgTag(1));
    EXPECT_EQ("{Mobile}", service.GetMsgTag(2));
    EXPECT_EQ("", service.GetMsgTag(99));

    AddContact("Benjamin Tan Wei Ming Lim", "+6591110001", "", "Tan");
    AddContact("Siew Ling Ong", "+6591110002", "Siew Ling", "Ong");
    AddContact("Abcdefghijklmnopqrstuvwxyz", "+6591110003", "", "");
    struct Case
    {
        const char *name;
        const char *number;
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {"a long name is cut before its first blank", "+6591110001", "Hi {Name} ({Mobile})",
         "Hi Benjamin (+6591110001)"},
        {"the first name greets when there is one", "+6591110002", "Dear {Name} {Name}",
         "Dear Siew Ling Siew Ling"},
        {"a long word is cut to 18", "+6591110003", "{Name}!", "Abcdefghijklmnopqr!"},
        {"contact fields", "+6591110002", "Mr <<Last Name>> at {Mobile}", "Mr Ong at +6591110002"},
        {"the book's last-digits rule finds the contact", "91110002", "{Name} {Mobile}",
         "Siew Ling 91110002"},
        {"a number no contact holds keeps its tags", "+6599999999", "Hi {Name} <<Last Name>>",
         "Hi {Name} <<Last Name>>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QString::fromUtf8(c.text);
        service.PersonalizeMessage(text, QString::fromLatin1(c.number));
        EXPECT_EQ(QString::fromUtf8(c.expected), text);
    }
}

TEST_F(MsgTagServiceTest, AContactReachedByItsIDGetsItsNameButNoNumber)
{
    const long userID = AddContact("Siew Ling Ong", "+6591110002", "", "Ong");
    const CMsgTagService service;
    QString text = "Hi {Name}, {Mobile} <<Last Name>>";
    service.PersonalizeMessageByUserID(text, userID);
    EXPECT_EQ("Hi Siew Ling Ong, {Mobile} Ong", text);
}

TEST_F(MsgTagServiceTest, WithoutATemplateEditorNoTagIsKnownAndTextsGoAsTyped)
{
    AddContact("Siew Ling Ong", "+6591110002", "", "Ong");
    m_scheduler->CleanUp(); // the editor goes with the scheduler's clean-up
    const CMsgTagService service;
    QString text = "Hi {Name}";
    service.PersonalizeMessage(text, "+6591110002");
    EXPECT_EQ("Hi {Name}", text);
}

} // namespace
} // namespace vexa::test
