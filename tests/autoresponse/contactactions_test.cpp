// The registration and subscription actions let strangers write into the address book by SMS.
// A message must land in the right contact's fields, a short message must clear what it leaves
// out, and no sender may rewrite another person's record or unsubscribe someone else.
#include "arsfixture.h"
#include "autoresponse/actionregistercontact.h"
#include "autoresponse/actionsmssubscribe.h"
#include "core/resourcehandler.h"

#include <QLocale>

using namespace vexa::test;

namespace {

// Ben's number as ResetBook stores it. The cases send it as "91110000", without "+65", and still
// reach Ben, as the expected rows show.
constexpr const char *Ben = "+6591110000";
constexpr const char *Carl = "+6592220000";

// A real address book on the default layout, with the dates of the United Kingdom (day first).
class ContactActionsTest : public AutoResponseTest
{
protected:
    ContactActionsTest()
    {
        // m_locale is built before this body runs, so it holds the earlier default, which the
        // destructor puts back. The UK locale makes "05/03/1990" read day first, which gives the
        // 1990-03-05 the first case expects.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        nameField = Field("Full Name");
        mobileField = Field("Mobile Number");
        userIDField = Field("User ID");
        genderField = Field("Gender");
        birthField = Field("Date Of Birth");
    }
    ~ContactActionsTest() override { QLocale::setDefault(m_locale); }

    // A missing name is reported together with the name, but its negative index is still returned.
    int Field(const char *name) const
    {
        const int index = addressBook->ContactInfo->FindFieldIndex(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    // The Column of the returned entry is the storage column that Store and Book pass to the Set
    // and Get column calls.
    const CContactField &Layout(int index) const { return addressBook->ContactInfo->Fields[index]; }

    // Ben and Carl, each with a gender, a birth date and a user ID; nobody else.
    void ResetBook()
    {
        // Deletes every contact by its UserID, so each case starts from exactly Ben and Carl.
        std::vector<CUser> all;
        addressBook->GetAllContacts(all);
        std::vector<long> ids;
        for (const CUser &contact : all)
            ids.push_back(contact.UserID);
        // The delete runs only when there is something to delete. A failing ASSERT here returns
        // from ResetBook only, not from the test.
        if (!ids.empty())
            ASSERT_EQ(addressBook->DeleteContacts(ids), 0);
        // Both contacts get gender 0, which Book shows as "Male".
        Store("Ben Ong", Ben, 0, QDate(1980, 1, 2), "B1");
        Store("Carl Lim", Carl, 0, QDate(1975, 6, 7), "C1");
    }

    // Name and mobile go into slots 0 and 1 of ContactInfoStr, which Book reads back as its first
    // two parts. Gender, birth date and user ID go into their layout columns.
    long Store(const QString &name, const QString &mobile, long gender, const QDate &birth,
               const QString &userID)
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1] = mobile;
        contact.SetIntColumn(gender, unsigned(Layout(genderField).Column));
        // The date column takes a date and time, so the birth date is stored at midnight.
        const QDateTime birthDay(birth, QTime(0, 0));
        contact.SetDateColumn(&birthDay, unsigned(Layout(birthField).Column));
        contact.SetStrColumn(userID, unsigned(Layout(userIDField).Column));
        EXPECT_EQ(addressBook->AddContact(contact), 0);
        return contact.UserID;
    }

    // Every contact as "name|mobile|gender|birth date|user ID", in address book order.
    QStringList Book() const
    {
        // A date that was cleared is an invalid QDate, and its ISO text is empty. That is why rows
        // such as "Ben|+6591110000|Male||" have empty parts.
        std::vector<CUser> all;
        addressBook->GetAllContacts(all);
        QStringList rows;
        for (const CUser &contact : all)
            rows << QStringList{contact.ContactInfoStr[0], contact.ContactInfoStr[1],
                                CContactInfo::ChoiceText(
                                    Layout(genderField),
                                    contact.GetIntColumn(unsigned(Layout(genderField).Column))),
                                contact.GetDateColumn(unsigned(Layout(birthField).Column))
                                    .date()
                                    .toString(Qt::ISODate),
                                contact.GetStrColumn(unsigned(Layout(userIDField).Column))}
                        .join(u'|');
        return rows;
    }

    // A fresh action object with action ID 7 runs on each call. The sender is passed both in the
    // SMS and as the third argument.
    void Register(const QStringList &params, const QString &sender, const QString &text)
    {
        SMS_RCV_ITEM item = Sms(sender, text);
        CActionRegisterContact().Execute(Entry(7, params), item, sender);
    }

    // The first five values map message fields one to five onto layout field indices, where -1
    // skips the field. The sixth value is the delimiter code.
    QStringList Params(std::initializer_list<int> values) const
    {
        QStringList params;
        for (const int value : values)
            params << QString::number(value);
        return params;
    }

    // These are placeholders only; the constructor overwrites every one of them.
    int nameField = 0, mobileField = 1, userIDField = -1, genderField = -1, birthField = -1;

private:
    QLocale m_locale;
};

TEST_F(ContactActionsTest, RegistrationByTable)
{
    const QString ben = "Ben Ong|+6591110000|Male|1980-01-02|B1";
    const QString carl = "Carl Lim|+6592220000|Male|1975-06-07|C1";
    // These codes match the Delimiter checks in SplitTable: 1 is a comma, 2 a semicolon, and 0 a
    // blank.
    constexpr int comma = 1, blank = 0, semicolon = 2;
    struct Case
    {
        const char *name;
        QStringList params;
        QString sender, text;
        QStringList book;
    };
    // In the "eleven fields" case, SplitFields keeps ten fields. Field 1 is "a" and field 5 is
    // "e", so the name becomes "a" and the user ID "e". The "Mallory" case sends Carl's number
    // from Ben's phone, and neither contact changes.
    const std::vector<Case> cases{
        {"name, mobile and birth date by comma create the contact of the message's number",
         Params({nameField, mobileField, birthField, -1, -1, comma}),
         Ben,
         "Dora Tan, 93330000, 05/03/1990",
         {ben, carl, "Dora Tan|+6593330000||1990-03-05|"}},
        {"the sender's own number updates the sender's contact; a long date is read too",
         Params({nameField, mobileField, birthField, -1, -1, semicolon}),
         Ben,
         "Benjamin Ong; 91110000; Friday, 12 April 1985",
         {"Benjamin Ong|+6591110000|Male|1985-04-12|B1", carl}},
        {"another contact's number changes nothing",
         Params({nameField, mobileField, birthField, -1, -1, comma}),
         Ben,
         "Mallory, 92220000, 01/01/2000",
         {ben, carl}},
        {"without a mobile field the sender's contact is updated",
         Params({genderField, nameField, -1, -1, -1, blank}),
         Carl,
         "FEMALE Carla",
         {ben, "Carla|+6592220000|Female|1975-06-07|C1"}},
        {"a stranger without a mobile field registers the sender's number",
         Params({nameField, birthField, -1, -1, -1, comma}),
         "+6595550000",
         "Eve, 07/08/1999",
         {ben, carl, "Eve|+6595550000||1999-08-07|"}},
        {"fields the message lacks give empty texts and cleared dates",
         Params({nameField, userIDField, birthField, -1, -1, semicolon}),
         Ben,
         "Ben",
         {"Ben|+6591110000|Male||", carl}},
        {"a text that is no date clears the date",
         Params({birthField, -1, -1, -1, -1, semicolon}),
         Ben,
         "sometime",
         {"Ben Ong|+6591110000|Male||B1", carl}},
        {"a choice in other case is taken",
         Params({genderField, -1, -1, -1, -1, blank}),
         Ben,
         "female",
         {"Ben Ong|+6591110000|Female|1980-01-02|B1", carl}},
        {"a text that is no choice leaves the choice",
         Params({genderField, -1, -1, -1, -1, blank}),
         Ben,
         "robot",
         {ben, carl}},
        {"of eleven fields the first five are mapped",
         Params({nameField, -1, -1, -1, userIDField, blank}),
         Ben,
         "a b c d e f g h i j k",
         {"a|+6591110000|Male|1980-01-02|e", carl}},
        {"empty fields between delimiters keep their places",
         Params({nameField, -1, userIDField, -1, -1, comma}),
         Ben,
         "Ben,,U7,",
         {"Ben|+6591110000|Male|1980-01-02|U7", carl}},
        {"a contact the layout refuses (no name) is not stored",
         Params({birthField, -1, -1, -1, -1, comma}),
         "+6596660000",
         "01/01/2000",
         {ben, carl}},
    };
    // ResetBook runs before each case, so no case sees another case's changes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetBook();
        Register(c.params, c.sender, c.text);
        // The rows are compared as one joined text, so a failure prints the whole book.
        EXPECT_EQ(Book().join(u'\n').toStdString(), c.book.join(u'\n').toStdString());
    }
    // The log is checked once, after all cases. Of the cases, only "Mallory" names a stored
    // contact's number other than the sender's.
    EXPECT_TRUE(DebugLog().contains(
        "ATTENTION: Register Contact: +6591110000 names the number of contact"));
}

TEST_F(ContactActionsTest, ANewContactGetsTheNextUserIDWhenTheBookNumbersThem)
{
    ResetBook();
    addressBook->SetAutoInsertUserID(1);
    addressBook->SetUserIDIni("VX");
    addressBook->SetUserIDOffset(1000);
    // The highest ID is read before the registration. If it were 2, Eve's user ID would be
    // "VX1002": the prefix, then 2 + 1000.
    const long highest = addressBook->GetHighestID();
    Register(Params({nameField, -1, -1, -1, -1, 1}), "+6595550000", "Eve");
    const QStringList book = Book();
    ASSERT_EQ(book.size(), 3);
    EXPECT_EQ(book[2], QString("Eve|+6595550000|||VX%1").arg(highest + 1000));

    // An update keeps the user ID the contact has.
    Register(Params({nameField, -1, -1, -1, -1, 1}), Ben, "Ben");
    // Even with numbering on, the update keeps "B1" and the other stored fields.
    EXPECT_EQ(Book()[0], "Ben|+6591110000|Male|1980-01-02|B1");

    // With numbering off, a new contact is stored with an empty user ID.
    addressBook->SetAutoInsertUserID(0);
    Register(Params({nameField, -1, -1, -1, -1, 1}), "+6597770000", "Fay");
    EXPECT_EQ(Book().last(), "Fay|+6597770000|||");
}

// Two contacts can share a number. The duplicate check of the validation then names the other
// one: the registration must still write the contact it loaded, never the other.
TEST_F(ContactActionsTest, WithTheDuplicateCheckOnTheLoadedContactIsTheOneWritten)
{
    ResetBook();
    // Gender 1, shown as "Female", and user ID "C2" tell the twin's row apart from Carl's.
    Store("Carl Twin", Carl, 1, QDate(1975, 6, 7), "C2");
    addressBook->SetDuplicationCheck(1);
    Register(Params({nameField, -1, -1, -1, -1, 1}), Carl, "Carl Updated");
    EXPECT_EQ(Book(), QStringList({"Ben Ong|+6591110000|Male|1980-01-02|B1",
                                   "Carl Updated|+6592220000|Male|1975-06-07|C1",
                                   "Carl Twin|+6592220000|Female|1975-06-07|C2"}));
}

TEST(RegisterContactFields, SplitTable)
{
    struct Case
    {
        const char *name;
        QString text;
        QChar delimiter;
        QStringList fields;
    };
    const std::vector<Case> cases{
        {"trimmed fields", " Ann ,  9123 ,x", u',', {"Ann", "9123", "x"}},
        {"two delimiters give an empty field", "a;;b", u';', {"a", "", "b"}},
        {"a final delimiter gives no empty field", "a,b,", u',', {"a", "b"}},
        {"a blank after the final delimiter gives one", "a,b, ", u',', {"a", "b", ""}},
        {"no text, no fields", "", u' ', {}},
        {"at most ten",
         "1 2 3 4 5 6 7 8 9 10 11",
         u' ',
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CActionRegisterContact::SplitFields(c.text, c.delimiter), c.fields) << c.name;
    // Codes 1 and 2 give comma and semicolon. Code 0 and an unlisted code such as 7 both give a
    // blank.
    EXPECT_EQ(CActionRegisterContact::Delimiter(1), u',');
    EXPECT_EQ(CActionRegisterContact::Delimiter(2), u';');
    EXPECT_EQ(CActionRegisterContact::Delimiter(0), u' ');
    EXPECT_EQ(CActionRegisterContact::Delimiter(7), u' ');
}

TEST_F(ContactActionsTest, SubscriptionFollowsTheFirstValue)
{
    ResetBook();
    long benID = 0, carlID = 0;
    ASSERT_TRUE(addressBook->FindUserIDByMobile(benID, Ben));
    ASSERT_TRUE(addressBook->FindUserIDByMobile(carlID, Carl));
    // Ben starts unsubscribed and Carl subscribed, so each Execute below changes Ben only.
    ASSERT_EQ(addressBook->SetSubscriptionByMobile(Ben, false), 0);
    ASSERT_EQ(addressBook->SetSubscriptionByMobile(Carl, true), 0);
    SMS_RCV_ITEM item = Sms(Ben, "start");
    CActionSMSSubscribe subscribe;
    // The first value "0" subscribes the contact found from the third argument.
    subscribe.Execute(Entry(6, {"0"}), item, "91110000");
    EXPECT_TRUE(addressBook->IsSMSSubscribed(benID)) << "the number matches by its last digits";
    EXPECT_TRUE(addressBook->IsSMSSubscribed(carlID));
    // The first value "2" unsubscribes the sender's contact.
    subscribe.Execute(Entry(6, {"2"}), item, Ben);
    EXPECT_FALSE(addressBook->IsSMSSubscribed(benID));
    EXPECT_TRUE(addressBook->IsSMSSubscribed(carlID)) << "only the sender's contact";
}

} // namespace
