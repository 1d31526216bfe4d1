// What each page shows and writes: the controls a switch or choice enables, values that must
// survive a round trip as the engines read them (a Sound of 5, a scale that is no number, a
// server named rather than numbered), and numbers the pages refuse before anything is written.
#include "configfixture.h"

#include "ui/config/cfgbasicarspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

using vexa::test::ConfigTest;
using vexa::ui::config::PageKind;

namespace {

using ConfigPageTest = ConfigTest;

void SetChecked(QWidget &page, const char *group, bool on)
{
    // A group box with a check switch. Its checked state is what enables or disables the controls
    // inside it.
    auto *box = page.findChild<QGroupBox *>(group);
    // An `ASSERT` failure leaves only this helper, so a missing group is reported and the calling
    // case goes on.
    ASSERT_TRUE(box) << group;
    box->setChecked(on);
}

void Choose(QWidget &page, const char *list, int index)
{
    // The index chosen picks one entry of the combo, such as the import format.
    auto *combo = page.findChild<QComboBox *>(list);
    ASSERT_TRUE(combo) << list;
    combo->setCurrentIndex(index);
}

} // namespace

TEST_F(ConfigPageTest, EnableRules)
{
    // Agent mode is used because only there does the sheet have the agent settings page that the
    // last two cases select.
    Start(CResourceHandler::Agent); // the agent page; the others are in every mode
    struct Case
    {
        const char *name;
        PageKind page;
        std::function<void(QWidget &)> act;
        std::vector<const char *> enabled;
        std::vector<const char *> disabled;
    };
    // All cases share one sheet, so earlier cases' switches stay in effect. "no-rule reply on"
    // expects the caller message disabled because the voice-call group is switched on only by the
    // case after it.
    const std::vector<Case> cases{
        {"forbidden period off",
         PageKind::General,
         [](QWidget &p) { SetChecked(p, "doNotSendGroup", false); },
         {},
         {"fromTimeEdit", "toTimeEdit"}},
        {"forbidden period on",
         PageKind::General,
         [](QWidget &p) { SetChecked(p, "doNotSendGroup", true); },
         {"fromTimeEdit", "toTimeEdit"},
         {}},
        {"area code off",
         PageKind::AddressBook,
         [](QWidget &p) { SetChecked(p, "areaCodeGroup", false); },
         {},
         {"areaCodeEdit"}},
        {"area code on",
         PageKind::AddressBook,
         [](QWidget &p) { SetChecked(p, "areaCodeGroup", true); },
         {"areaCodeEdit"},
         {}},
        {"user ID off",
         PageKind::AddressBook,
         [](QWidget &p) { SetChecked(p, "userIDGroup", false); },
         {},
         {"userIDIniEdit", "userIDOffsetEdit"}},
        {"user ID on",
         PageKind::AddressBook,
         [](QWidget &p) { SetChecked(p, "userIDGroup", true); },
         {"userIDIniEdit", "userIDOffsetEdit"},
         {}},
        {"CSV format",
         PageKind::AddressBook,
         [](QWidget &p) { Choose(p, "importFormatCombo", 0); },
         {},
         {"ssNameEdit"}},
        {"tab format",
         PageKind::AddressBook,
         [](QWidget &p) { Choose(p, "importFormatCombo", 1); },
         {},
         {"ssNameEdit"}},
        {"MS Excel format",
         PageKind::AddressBook,
         [](QWidget &p) { Choose(p, "importFormatCombo", 2); },
         {"ssNameEdit"},
         {}},
        {"empty SMS reply off",
         PageKind::AutoResponse,
         [](QWidget &p) { SetChecked(p, "emptySMSGroup", false); },
         {"xScaleEdit"},
         {"emptySMSTypeCombo", "emptySMSMessageEdit", "emptySMSCounter"}},
        {"no-rule reply on",
         PageKind::AutoResponse,
         [](QWidget &p) { SetChecked(p, "fitNoRulesGroup", true); },
         {"fitNoRulesTypeCombo", "fitNoRulesMessageEdit", "fitNoRulesCounter"},
         {"replyCallerMessageEdit"}},
        {"voice call reply on",
         PageKind::AutoResponse,
         [](QWidget &p) { SetChecked(p, "replyCallerGroup", true); },
         {"replyCallerTypeCombo", "replyCallerMessageEdit", "replyCallerCounter"},
         {}},
        {"appointment name off",
         PageKind::ApptBook,
         [](QWidget &p) { SetChecked(p, "apptNameGroup", false); },
         {},
         {"apptNameEdit"}},
        {"appointment name on",
         PageKind::ApptBook,
         [](QWidget &p) { SetChecked(p, "apptNameGroup", true); },
         {"apptNameEdit"},
         {}},
        {"server by name",
         PageKind::AgentSettings,
         [](QWidget &p) { p.findChild<QRadioButton *>("useNameRadio")->click(); },
         {"serverNameEdit", "serverNameLabel"},
         {"serverIPEdit", "serverIPLabel"}},
        {"server by address",
         PageKind::AgentSettings,
         [](QWidget &p) { p.findChild<QRadioButton *>("useIPRadio")->click(); },
         {"serverIPEdit", "serverIPLabel"},
         {"serverNameEdit", "serverNameLabel"}},
    };
    auto sheet = OpenSheet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting again for each case makes sure the actions reach the page named by that case,
        // even when the previous case was on another page.
        CCfgPage *page = Select(*sheet, c.page);
        ASSERT_TRUE(page);
        c.act(*page);
        for (const char *name : c.enabled)
            EXPECT_TRUE(Find<QWidget>(*page, name)->isEnabled()) << name;
        for (const char *name : c.disabled)
            EXPECT_FALSE(Find<QWidget>(*page, name)->isEnabled()) << name;
    }
}

TEST_F(ConfigPageTest, ParametersPerMessageFollowConcatenation)
{
    Start();
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::GSMTerminal);
    SetChecked(*page, "concatGroup", false);
    EXPECT_FALSE(Find<QWidget>(*page, "subMsgEdit")->isEnabled());
    SetChecked(*page, "concatGroup", true);
    EXPECT_TRUE(Find<QWidget>(*page, "subMsgEdit")->isEnabled());
}

TEST_F(ConfigPageTest, ReplyCountersFollowEveryKeystroke)
{
    Start();
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::AutoResponse);
    // The counters start at the lengths of the messages loaded from the ARS.ini start copy.
    EXPECT_EQ(Find<QLabel>(*page, "emptySMSCounter")->text(), "[23 characters]");
    EXPECT_EQ(Find<QLabel>(*page, "fitNoRulesCounter")->text(), "[42 characters]");
    auto *message = Find<QLineEdit>(*page, "emptySMSMessageEdit");
    message->clear();
    QStringList counts;
    // One key is sent per step and the counter is read after each one. The count must therefore
    // update on every keystroke, not on focus loss or OK.
    for (const QChar key : QString("Hi 5")) {
        QTest::keyClicks(message, QString(key));
        counts << Find<QLabel>(*page, "emptySMSCounter")->text();
    }
    EXPECT_EQ(counts, (QStringList{"[1 characters]", "[2 characters]", "[3 characters]",
                                   "[4 characters]"}));
    // A block switched off keeps counting (its counter is disabled, not frozen).
    SetChecked(*page, "fitNoRulesGroup", false);
    Find<QLineEdit>(*page, "fitNoRulesMessageEdit")->setText("Closed");
    // "Closed" is 6 characters, and the disabled counter still shows it.
    EXPECT_EQ(Find<QLabel>(*page, "fitNoRulesCounter")->text(), "[6 characters]");
}

TEST_F(ConfigPageTest, ValuesAsTheEnginesReadThem)
{
    // These are values stored in forms the page does not write itself. The page must read them as
    // shown below, then on OK write `Sound`, `DefaultSMSSubscribe` and `UseComputerName` back as 1
    // while keeping `XScale` and the host name as text.
    WriteKey("General.ini", "General", "Sound", "5");
    WriteKey("AddressBook.ini", "General", "DefaultSMSSubscribe", "7");
    WriteKey("ARS.ini", "Scale", "XScale", "abc");
    WriteKey("Agent.ini", "General", "UseComputerName", "5");
    WriteKey("Agent.ini", "General", "ServerIP1", "vexa-server.lan");
    Start(CResourceHandler::Agent);
    auto sheet = OpenSheet();
    // No page is selected first, so this is the page current on opening, the General page.
    CCfgPage *general = sheet->CurrentPage();
    EXPECT_TRUE(Find<QCheckBox>(*general, "soundCheck")->isChecked()) << "Sound=5 is on";
    EXPECT_TRUE(Find<QRadioButton>(*general, "hiddenRadio")->isChecked()) << "StartMode=1";
    EXPECT_EQ(Find<QRadioButton>(*general, "hiddenRadio")->text(), "Hidden in System Tray");
    // A forbidden period that runs over midnight is taken as it stands.
    Find<QTimeEdit>(*general, "fromTimeEdit")->setTime(QTime(23, 45));
    Find<QTimeEdit>(*general, "toTimeEdit")->setTime(QTime(1, 5));
    // Switching from the hidden start mode to full screen must write `StartMode` 0.
    Click(*general, "fullScreenRadio");

    CCfgPage *book = Select(*sheet, PageKind::AddressBook);
    EXPECT_TRUE(Find<QRadioButton>(*book, "noSubscribeRadio")->isChecked())
        << "DefaultSMSSubscribe=7 does not subscribe";
    CCfgPage *ars = Select(*sheet, PageKind::AutoResponse);
    EXPECT_EQ(Find<QLineEdit>(*ars, "xScaleEdit")->text(), "abc");
    CCfgPage *agent = Select(*sheet, PageKind::AgentSettings);
    EXPECT_TRUE(Find<QRadioButton>(*agent, "useNameRadio")->isChecked()) << "UseComputerName=5";
    EXPECT_EQ(Find<QLineEdit>(*agent, "serverIPEdit")->text(), "vexa-server.lan")
        << "the stored address is shown as it is";

    Click(*sheet, "okButton");
    ASSERT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(Key("General.ini", "General", "Sound"), "1");
    EXPECT_EQ(Key("General.ini", "General", "StartMode"), "0");
    // The period from 23:45 to 01:05 is written hour by hour as entered, not reordered or refused.
    EXPECT_EQ(Key("General.ini", "Forbidden Period", "FromHour"), "23");
    EXPECT_EQ(Key("General.ini", "Forbidden Period", "FromMin"), "45");
    EXPECT_EQ(Key("General.ini", "Forbidden Period", "ToHour"), "1");
    EXPECT_EQ(Key("General.ini", "Forbidden Period", "ToMin"), "5");
    EXPECT_EQ(Key("AddressBook.ini", "General", "DefaultSMSSubscribe"), "1");
    EXPECT_EQ(Key("ARS.ini", "Scale", "XScale"), "abc");
    EXPECT_EQ(Key("Agent.ini", "General", "UseComputerName"), "1");
    EXPECT_EQ(Key("Agent.ini", "General", "ServerIP1"), "vexa-server.lan")
        << "a host name is not turned into 0.0.0.0";
}

TEST_F(ConfigPageTest, ServerAddressKeptUnlessEditedAndEditedOnlyAsDottedIPv4)
{
    // When nothing is typed, the stored value goes back unchecked. A typed value must be four
    // dot-separated numbers from 0 to 255, and a refused one keeps the sheet open with the file
    // untouched.
    const struct
    {
        const char *stored;
        const char *typed;   // null: left alone
        const char *written; // null: refused
    } cases[] = {
        {"192.168.1.20", nullptr, "192.168.1.20"},
        {"vexa-server.lan", nullptr, "vexa-server.lan"},
        {"300.1.1.1", nullptr, "300.1.1.1"}, // once shown as 44.1.1.1
        {"192.168.1.20", "10.0.0.7", "10.0.0.7"},
        {"192.168.1.20", "300.1.1.1", nullptr},
        {"192.168.1.20", "vexa-server.lan", nullptr},
        {"192.168.1.20", "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " typed " << (c.typed ? c.typed : "-"));
        // Each case writes its stored value, starts fresh managers and stops them at the end, so
        // every run of the sheet reads `ServerIP1` anew.
        WriteKey("Agent.ini", "General", "ServerIP1", c.stored);
        Start(CResourceHandler::Agent);
        auto sheet = OpenSheet();
        CCfgPage *agent = Select(*sheet, PageKind::AgentSettings);
        if (c.typed)
            Type(*agent, "serverIPEdit", c.typed);
        Click(*sheet, "okButton");
        if (c.written) {
            EXPECT_EQ(sheet->result(), QDialog::Accepted);
            EXPECT_EQ(Key("Agent.ini", "General", "ServerIP1"), c.written);
        } else {
            EXPECT_TRUE(sheet->isVisible());
            ASSERT_FALSE(m_driver.MessageBoxes().empty());
            EXPECT_EQ(m_driver.MessageBoxes().back().text,
                      "Please enter the server's IP address as four numbers from 0 to 255 "
                      "separated by dots, for example 192.168.1.20.");
            EXPECT_EQ(Key("Agent.ini", "General", "ServerIP1"), c.stored);
            // The start copy's agent name must also stay in place, so a refused OK writes no key
            // of Agent.ini.
            EXPECT_EQ(Key("Agent.ini", "General", "AgentName"), "Desk1");
            sheet->reject();
        }
        // The sheet is destroyed before `Stop`, so it is gone before the managers are released.
        sheet.reset();
        Stop();
    }
}

TEST_F(ConfigPageTest, NumbersOutOfRangeAreRefusedAndTheirPageWritesNothing)
{
    struct Case
    {
        int mode;
        PageKind page;
        const char *field;
        const char *text;
        const char *message;
        const char *file;
    };
    // Each text lies just outside its range: empty, 256 against 255, 65536 against 65535, or 0
    // against a minimum of 1. Each field belongs to the file its page writes.
    const Case cases[] = {
        {1, PageKind::General, "pointsEdit", "", "between 0 and 2147483647", "General.ini"},
        {1, PageKind::AddressBook, "userIDOffsetEdit", "", "between 0 and 2147483647",
         "AddressBook.ini"},
        {1, PageKind::GSMTerminal, "retriesEdit", "256", "between 0 and 255", "EIM.ini"},
        {1, PageKind::GSMTerminal, "subMsgEdit", "0", "between 1 and 255", "EIM.ini"},
        {2, PageKind::AgentSettings, "serverPortEdit", "65536", "between 0 and 65535", "Agent.ini"},
        {3, PageKind::ServerSettings, "portEdit", "", "between 0 and 65535", "EIM.ini"},
        {3, PageKind::ServerSettings, "validityEdit", "256", "between 1 and 255", "EIM.ini"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        Start(c.mode);
        auto sheet = OpenSheet();
        CCfgPage *page = Select(*sheet, c.page);
        Type(*page, c.field, c.text);
        // The message count is taken before the checks, so each case counts only its own message
        // boxes.
        const auto seen = m_driver.MessageBoxes().size();

        // Leaving the page is refused: the page stays, with the message.
        Select(*sheet, PageKind::Scheduler);
        EXPECT_EQ(sheet->CurrentPage(), page);
        ASSERT_EQ(m_driver.MessageBoxes().size(), seen + 1);
        EXPECT_EQ(m_driver.MessageBoxes().back().text,
                  QString("Please enter an integer %1.").arg(c.message));
        // Focus returns to the refused field, so the user lands on the value to correct.
        EXPECT_EQ(sheet->focusWidget(), Find<QWidget>(*page, c.field));

        // So is OK, and nothing is written.
        Click(*sheet, "okButton");
        EXPECT_TRUE(sheet->isVisible());
        ASSERT_EQ(m_driver.MessageBoxes().size(), seen + 2);
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Configuration Settings");
        // Every settings file must still equal its start copy, so no page wrote anything before
        // the refusal.
        ExpectFilesUnchanged();
        sheet->reject();
        sheet.reset();
        Stop();
    }
}

TEST_F(ConfigPageTest, TextsAreHeldToTheirLength)
{
    // The key is written before `Start`, so the loaded settings include it when the third case
    // selects the HTTPSMS page.
    WriteKey("General.ini", "HTTPSMS", "HasHTTPSMS", "1");
    Start();
    auto sheet = OpenSheet();
    const struct
    {
        PageKind page;
        const char *field;
        int length;
    } cases[] = {{PageKind::General, "titleEdit", 50},
                 {PageKind::ApptBook, "apptNameEdit", 20},
                 {PageKind::HTTPSMS, "senderEdit", 11}};
    for (const auto &c : cases) {
        CCfgPage *page = Select(*sheet, c.page);
        auto *edit = Find<QLineEdit>(*page, c.field);
        edit->clear();
        // Types five characters past the limit. For the title that is 55 x's typed and 50 kept.
        QTest::keyClicks(edit, QString(c.length + 5, QLatin1Char('x')));
        EXPECT_EQ(edit->text().size(), c.length) << c.field;
    }
}

TEST_F(ConfigPageTest, ReminderSpinShowsTheValueAfterTheStep)
{
    Start();
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::ApptBook);
    auto *reminder = Find<QSpinBox>(*page, "reminderSpin");
    // The start copy gives a reminder of 3.
    EXPECT_EQ(reminder->value(), 3);
    EXPECT_EQ(reminder->minimum(), 0);
    EXPECT_EQ(reminder->maximum(), 1000);
    reminder->stepUp();
    EXPECT_EQ(reminder->text(), "4") << "the new value, not the one before the step";
    reminder->stepDown();
    reminder->stepDown();
    EXPECT_EQ(reminder->text(), "2");
    Click(*sheet, "okButton");
    // The spin went from 3 up to 4, then down twice to 2, and the written value must be that last
    // shown one.
    EXPECT_EQ(Key("ApptBk.ini", "Default", "DefaultNum"), "2");
}

TEST_F(ConfigPageTest, SwitchedOffFieldsAreStillWritten)
{
    Start();
    auto sheet = OpenSheet();
    CCfgPage *page = Select(*sheet, PageKind::AddressBook);
    // With the user-ID group switched off, the ID fields are still typed into. OK must write them
    // all the same.
    SetChecked(*page, "userIDGroup", false);
    Type(*page, "userIDIniEdit", "C-");
    Type(*page, "userIDOffsetEdit", "500");
    Choose(*page, "importFormatCombo", 2);
    // The name is typed while the third format has the field enabled. Choosing the first format
    // then disables the field, but its text must still be written.
    Type(*page, "ssNameEdit", "Book1");
    Choose(*page, "importFormatCombo", 0);
    Click(*sheet, "okButton");
    EXPECT_EQ(Key("AddressBook.ini", "General", "AutoInsertUserID"), "0");
    EXPECT_EQ(Key("AddressBook.ini", "General", "UserIDIni"), "C-");
    EXPECT_EQ(Key("AddressBook.ini", "General", "UserIDOffset"), "500");
    EXPECT_EQ(Key("AddressBook.ini", "General", "SSName"), "Book1") << "whatever the format";
    EXPECT_EQ(Key("AddressBook.ini", "General", "DefImportDelimeter"), "0");
}
