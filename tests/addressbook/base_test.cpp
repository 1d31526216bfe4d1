// The rules every subsystem relies on: the last-digits rule ties every phone number in the system
// to a contact, month arithmetic sets recall dates, and the settings and special-field columns
// steer every engine operation.
#include "addrbkfixture.h"
#include "addressbook/genericcontactinfo.h"

#include <atomic>
#include <thread>

using vexa::test::AddrBkTest;

// Up to 8 characters the texts must be equal as a whole; beyond that only the last 8 characters
// count. For example, "+6591234567" ends in "91234567" and so matches it. No character is
// stripped, and letters are compared without regard to case.
TEST(AddrBkRules, IsSameMobile)
{
    const struct
    {
        QString a, b;
        bool same;
    } cases[] = {
        {"+6591234567", "91234567", true}, // n = 8: the last 8 characters
        {"6591234567", "91234567", true},
        {"91234567", "81234567", false}, // 8 digits differing in the first
        {"1234567", "01234567", false},  // n = 7: whole texts
        {"1234567", "1234567", true},
        {"", "", true},
        {"", "91234567", false},
        {"+65 9123 4567", "+6591234567", false}, // nothing is stripped
        {"abcdefgh", "xxABCDEFGH", true},        // case is ignored
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CBaseAddrBkManager::IsSameMobile(c.a, c.b), c.same)
            << c.a.toStdString() << " " << c.b.toStdString();
        // Each pair is also checked with its sides swapped, so the rule cannot depend on which
        // side is the stored number.
        EXPECT_EQ(CBaseAddrBkManager::IsSameMobile(c.b, c.a), c.same);
    }
}

// Each result falls at midnight, whatever the time of day it started from. A day past the target
// month's end is cut back to that month's last day. So 31 January 2013 plus 1 month is 28
// February, but in 2012 it is 29 February, and 31 March minus 4 months is 30 November.
TEST(AddrBkRules, AddMonthsClipsTheDay)
{
    const struct
    {
        QDateTime from;
        int months;
        QDateTime expected;
    } cases[] = {
        {QDateTime(QDate(2013, 1, 31), QTime(8, 0)), 1, QDateTime(QDate(2013, 2, 28), QTime(0, 0))},
        {QDateTime(QDate(2012, 1, 31), QTime(8, 0)), 1, QDateTime(QDate(2012, 2, 29), QTime(0, 0))},
        {QDateTime(QDate(2012, 11, 15), QTime(10, 30)), 3,
         QDateTime(QDate(2013, 2, 15), QTime(0, 0))},
        {QDateTime(QDate(2012, 4, 30), QTime(0, 0)), 10,
         QDateTime(QDate(2013, 2, 28), QTime(0, 0))},
        {QDateTime(QDate(2013, 8, 31), QTime(0, 0)), 6, QDateTime(QDate(2014, 2, 28), QTime(0, 0))},
        {QDateTime(QDate(2023, 8, 31), QTime(0, 0)), 6, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {QDateTime(QDate(2024, 3, 15), QTime(14, 30)), 6,
         QDateTime(QDate(2024, 9, 15), QTime(0, 0))},
        {QDateTime(QDate(2013, 3, 31), QTime(0, 0)), -4,
         QDateTime(QDate(2012, 11, 30), QTime(0, 0))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CBaseAddrBkManager::AddMonths(c.from, c.months), c.expected)
            << c.from.toString().toStdString() << " + " << c.months;
}

class AddrBkSettings : public AddrBkTest
{
};

TEST_F(AddrBkSettings, DefaultsWithoutAFileAndSettersWriteAtOnce)
{
    // With the file removed, Start has only the built-in defaults to read.
    QFile::remove(folder.File("AddressBook.ini"));
    auto engine = Start();
    EXPECT_EQ(engine->GetDefaultAreaCode(), "+65");
    EXPECT_EQ(engine->GetIncludeAreaCode(), 1);
    EXPECT_EQ(engine->GetDefaultSMSSubscribe(), 1);
    EXPECT_EQ(engine->GetDuplicationCheck(), 0);
    EXPECT_EQ(engine->GetLabel1029XPos(), 0);
    EXPECT_EQ(engine->GetSSName(), "");
    EXPECT_TRUE(engine->ContactInfo->SearchContact.AllAlgoNames.isEmpty());

    engine->SetDuplicationCheck(1);
    // The file is read before any restart, which shows that the setter writes it immediately.
    EXPECT_TRUE(folder.ReadFile("AddressBook.ini").contains("DuplicationCheck=1"));
    engine->SetDefaultAreaCode("+60");
    engine->SetUserIDIni("M-");
    engine->SetUserIDOffset(100);
    // A second engine on the same folder must read back each value that was set.
    auto restarted = Start();
    EXPECT_EQ(restarted->GetDuplicationCheck(), 1);
    EXPECT_EQ(restarted->GetDefaultAreaCode(), "+60");
    EXPECT_EQ(restarted->GetUserIDIni(), "M-");
    EXPECT_EQ(restarted->GetUserIDOffset(), 100);
}

TEST_F(AddrBkSettings, TextSettingsReadWhileTheSettingsPageWritesThem)
{
    // The gateway and the contact layout read the area code on engine threads, and the import
    // the spreadsheet name, while the settings page stores new texts on the user-interface
    // thread: a read gives a whole old or new text, never one freed under it.
    auto engine = Start();
    // Every text is exactly 40 characters, zero-padded on the left; text(7) is 39 zeros followed
    // by "7". A read of any other length therefore shows a half-written or freed string.
    const auto text = [](int i) { return QString::number(i).rightJustified(40, QLatin1Char('0')); };
    engine->SetDefaultAreaCode(text(0));
    engine->SetSSName(text(0));
    engine->SetUserIDIni(text(0));
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    // The reader keeps polling all three getters until the writer has finished its 100 rounds.
    std::thread reader([&] {
        while (writing.load()) {
            for (const QString &read :
                 {engine->GetDefaultAreaCode(), engine->GetSSName(), engine->GetUserIDIni()})
                if (read.size() != 40)
                    ++torn;
        }
    });
    for (int i = 1; i <= 100; ++i) {
        engine->SetDefaultAreaCode(text(i));
        engine->SetSSName(text(i));
        engine->SetUserIDIni(text(i));
    }
    writing = false;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // After the join, the last write, text(100), must be the value that remains.
    EXPECT_EQ(engine->GetSSName(), text(100));
}

TEST_F(AddrBkSettings, SpecialFieldsOfLayout20AndUnmappedOnes)
{
    auto engine = Start();
    // These are layout 20's positions. DateAdded and SMSSubscription can both be 1 because one
    // indexes the date columns and the other the choice columns.
    EXPECT_EQ(engine->ReferrerMobileColumn, 14);
    EXPECT_EQ(engine->ReferrerIDColumn, 15);
    EXPECT_EQ(engine->MembershipPointsColumn, 12);
    EXPECT_EQ(engine->UserIDColumn, 5);
    EXPECT_EQ(engine->DateAddedColumn, 1);
    EXPECT_EQ(engine->SMSSubscriptionColumn, 1);
    EXPECT_EQ(engine->RecallDateColumn, -1) << "a field the layout lacks stays unmapped";

    CAddressBookManager generic(&host);
    // The layout must be chosen before Init, which maps the special fields.
    generic.LayoutNumber = 0;
    ASSERT_EQ(generic.Init(), 0);
    EXPECT_EQ(generic.UserIDColumn, 3);
    EXPECT_EQ(generic.SMSSubscriptionColumn, 1);
    for (int column :
         {generic.ReferrerMobileColumn, generic.ReferrerIDColumn, generic.MembershipPointsColumn,
          generic.DateAddedColumn, generic.RecallDateColumn})
        EXPECT_EQ(column, -1);
}

TEST_F(AddrBkSettings, ValidateContactRunsTheDuplicateCheckWhenAsked)
{
    auto engine = Start();
    CUser stored = Contact("Ann", "+6591234567");
    ASSERT_EQ(engine->AddContact(stored), 0);

    CUser incoming = Contact("Ann Lee", "91234567");
    QString error;
    // With DuplicationCheck off, the stored "+6591234567" is not even looked up for "91234567".
    EXPECT_TRUE(engine->ValidateContact(incoming, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(incoming.UserID, 0) << "without DuplicationCheck nothing is looked up";

    engine->SetDuplicationCheck(1);
    incoming = Contact("Ann Lee", "91234567");
    // With the check on, a duplicate adds a message and copies the stored contact's UserID, but
    // the result stays true.
    EXPECT_TRUE(engine->ValidateContact(incoming, error))
        << "the duplicate does not change the result";
    EXPECT_EQ(error, "Duplicated mobile phone number found.");
    EXPECT_EQ(incoming.UserID, stored.UserID) << "the import merges into the stored contact";

    CUser nameless = Contact("", "+6591234567");
    // A missing name makes the result false. The messages are joined with no separator, the name's
    // message first.
    EXPECT_FALSE(engine->ValidateContact(nameless, error));
    EXPECT_EQ(error, "Please enter a full name!Duplicated mobile phone number found.");

    CUser plain = Contact("", "1 2");
    EXPECT_FALSE(engine->IsContactValid(plain));
    // Once ContactInfo is dropped, both checks accept the same contact that they refused before.
    engine->ContactInfo.reset();
    EXPECT_TRUE(engine->IsContactValid(plain));
    EXPECT_TRUE(engine->ValidateContact(plain, error));
}
