// The three send dialogs are the user's own way to send: a number split the wrong way, a check
// skipped, a job handed to the wrong interface or a job no interface took while the dialog closed
// as if sent would each send something other than the user meant, or nothing without saying so.
#include "agents/transactionmanager.h"
#include "messagingfixture.h"
#include "simulatedmodems.h"
#include "support/waituntil.h"
#include "ui/support/fieldtyping.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/messaging/replysenderdlg.h"
#include "ui/messaging/sendrules.h"
#include "ui/messaging/sendsmsdlg.h"
#include "ui/messaging/testsenddlg.h"
#include "ui/messaging/transactionpage.h"
#include "ui/support/picture.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/mychecklistbox.h"
#include "ui/widgets/sortlistctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using vexa::test::ClickOn;
using vexa::test::ModifierKey;
using vexa::test::TypeAsKeyboard;
using vexa::test::TypeInto;
using vexa::test::WaitUntil;

namespace {

// Helpers for driving the send dialogs by object name, starting a simulated modem as the program's
// interfaces, and reading back the submitted jobs and the OutBox rows the transaction page lists.
class SendDialogsTest : public vexa::test::MessagingUiFixture
{
protected:
    static void Type(QWidget &dialog, const char *name, const QString &text)
    {
        // Sets the text in one step instead of typing it key by key, so no key-level handling
        // runs. The named QPlainTextEdit must exist, since findChild yields null when no child
        // matches.
        dialog.findChild<QPlainTextEdit *>(name)->setPlainText(text);
    }
    static QComboBox *Combo(QWidget &dialog, const char *name)
    {
        // Null when the dialog has no QComboBox of that name; callers use the result directly.
        return dialog.findChild<QComboBox *>(name);
    }
    static QString Counter(QWidget &dialog)
    {
        // The tests expect "" before the message has changed, and "[n characters, k SMS]" after it
        // has.
        return dialog.findChild<QLabel *>("counterLabel")->text();
    }
    // One simulated modem as the program's interfaces; the guard stops them before the
    // simulator goes.
    auto StartModems(vexa::test::SimulatedModems &modems)
    {
        // The simulator's interface settings are written into the test folder before its
        // interfaces are taken and initialised.
        m_folder.WriteFile("EIM.ini", modems.EIMIni());
        m_eim = modems.Interfaces();
        // Registers the interfaces with the resource handler singleton, where the dialogs look
        // them up when they send.
        CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
        // Init returning 0 is what the test counts as a successful start.
        EXPECT_EQ(m_eim->Init(), 0);
        // Undoes the three steps: cleans up, unregisters, then releases. Callers keep the guard in
        // a local declared after the SimulatedModems object, so the guard is destroyed first and
        // the interfaces stop before the simulator goes.
        return qScopeGuard([this] {
            m_eim->CleanUp();
            CResourceHandler::GetInstance()->SetEIManager(nullptr);
            m_eim.reset();
        });
    }
    // "Send SMS" with the numbers typed and the message.
    void SendTyped(const QString &numbers, const QString &message)
    {
        CSendSMSDlg dialog;
        dialog.show();
        Type(dialog, "messageEdit", message);
        Type(dialog, "numbersEdit", numbers);
        // The expectations below check that the dialog closed as sent and showed no message box. A
        // warning would leave the message unsent.
        ClickOn(dialog, "sendButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(m_driver.MessageBoxes().empty());
    }
    // The same, with the numbers typed key by key into the focused field, each piece with the
    // modifier the keyboard needs for its separators and capitals.
    void SendKeyed(const std::vector<std::pair<QString, ModifierKey>> &pieces,
                   const QString &message)
    {
        CSendSMSDlg dialog;
        dialog.show();
        Type(dialog, "messageEdit", message);
        // The keys from TypeAsKeyboard go to whatever widget has focus, so the dialog must be the
        // active window first. Otherwise the keystrokes would land outside numbersEdit.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *numbers = dialog.findChild<QPlainTextEdit *>("numbersEdit");
        numbers->setFocus(Qt::MouseFocusReason);
        // Each piece is typed with its own modifier held, e.g. Shift for "/" and AltGr for the en
        // dash.
        for (const auto &[keys, modifier] : pieces)
            TypeAsKeyboard(keys, modifier);
        ClickOn(dialog, "sendButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(m_driver.MessageBoxes().empty());
    }
    static bool Accepted(vexa::test::SimulatedModems &modems, const QString &number,
                         const QString &text)
    {
        // Only the first message on modem 0 with this number and text counts: its accepted flag is
        // the answer. If there is no such message, the result is false.
        for (const vexa::modemsim::SentSms &sms : modems[0].SentMessages())
            if (sms.number == number && sms.text == text)
                return sms.accepted;
        return false;
    }
    // The row of the text to the party in the transaction page's OutBox, searched again until the
    // modem's row is written; invalid when it never is.
    static QModelIndex ListedRow(CTransactionPage &page, const QString &text, const QString &party)
    {
        const QAbstractItemModel *outbox = page.OutboxList()->model();
        // Column 0 holds the party and column 1 the text. A row matches only when both are equal.
        const auto find = [&]() -> QModelIndex {
            for (int row = 0; row < outbox->rowCount(); ++row)
                if (outbox->index(row, 1).data() == text && outbox->index(row, 0).data() == party)
                    return outbox->index(row, 0);
            return {};
        };
        // A new search is started only when none is running, so searches never stack. The wait
        // gives up after 30 seconds.
        WaitUntil(
            [&] {
                if (find().isValid())
                    return true;
                if (!page.IsSearching())
                    ClickOn(page, "searchButton");
                return false;
            },
            30s);
        // A fresh lookup after the wait: this is invalid when the wait timed out.
        return find();
    }
    // That row as "party|status".
    static QString Listed(CTransactionPage &page, const QString &text, const QString &party)
    {
        const QModelIndex row = ListedRow(page, text, party);
        // Column 3 is the status, so a listed row reads e.g. "Kim|OK". An empty string means no
        // row was found in time.
        return row.isValid() ? party + "|" + row.siblingAtColumn(3).data().toString() : QString();
    }
    static long ListedID(CTransactionPage &page, const QString &text, const QString &party)
    {
        // The record ID is stored as UserRole data on column 0. When no row is found, the invalid
        // index gives an empty QVariant, so the ID is 0.
        return long(ListedRow(page, text, party).data(Qt::UserRole).toLongLong());
    }
    // The numbers of an SMS job, or "recipients: ..." for a recipient job.
    static QStringList Targets(const JOB_BODY &body)
    {
        // A body of any other kind gives an empty list.
        if (const auto *sms = std::get_if<SMS_JOB>(&body))
            return sms->Numbers;
        QStringList recipients;
        if (const auto *job = std::get_if<RECIPIENT_JOB>(&body))
            for (const CRecipient &r : job->Recipients)
                recipients << QStringLiteral("%1:%2").arg(r.RecipientType).arg(r.RecipientID);
        return recipients;
    }
};

} // namespace

// Typed numbers split at commas, keeping blanks and dropping empty pieces. Reply numbers split at
// semicolons and are trimmed. A repeated number is trimmed and yields nothing for a count of zero
// or less.
TEST(SendRules, NumbersAreSplitAsEachDialogSaysAndTheTestNumberRepeated)
{
    using namespace vexa::ui::messaging;
    struct Case
    {
        const char *name;
        QStringList numbers;
        QStringList expected;
    };
    // Only commas split a typed entry. So "9123, 9456" gives "9123" and " 9456", with the blank
    // still in front of the second number.
    const Case cases[] = {
        {"commas, each followed by one", SplitTypedNumbers("9123,9456,"), {"9123", "9456"}},
        {"empty pieces add nothing", SplitTypedNumbers(",9123,,9456"), {"9123", "9456"}},
        {"blanks after a comma stay", SplitTypedNumbers("9123, 9456"), {"9123", " 9456"}},
        {"nothing typed", SplitTypedNumbers(""), {}},
        {"semicolons as the log lists them", SplitReplyNumbers("9123;9456;"), {"9123", "9456"}},
        {"trimmed, doubled separator", SplitReplyNumbers("  9123 ;;"), {"9123"}},
        {"a comma is no separator", SplitReplyNumbers("9123,9456"), {"9123,9456"}},
        {"empty To", SplitReplyNumbers(" ; "), {}},
        {"three times, trimmed", RepeatedNumber(" 9123 ", 3), {"9123", "9123", "9123"}},
        {"no times", RepeatedNumber("9123", 0), {}},
        {"negative times", RepeatedNumber("9123", -2), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.numbers, c.expected) << c.name;
}

// Each case fills in one more field than the one before. The warning shown therefore names the
// first check still failing, in the order message, recipients, type, priority.
TEST_F(SendDialogsTest, SendChecksInOrderAndSubmitsNothingWhileACheckFails)
{
    StartInterfaces();
    // With no gateway, DefaultDevice 3 selects no message type, which the first case relies on.
    SetGeneral("HTTPSMS", "DefaultDevice", "3"); // no gateway: nothing preselected
    struct Case
    {
        const char *name;
        QString message;
        QString typed;
        int messageType;
        int priority;
        QString caption;
        QString text;
    };
    // A messageType of -1 leaves the type combo untouched. A priority of -1 clears the priority
    // combo.
    const Case cases[] = {
        {"everything missing", "", "", -1, -1, "No Message",
         "Please enter your message in the edit box provided"},
        {"no recipients", "Hello", "", -1, -1, "No valid recipients",
         "Please select valid recipients!"},
        {"no message type", "Hello", "9123", -1, -1, "No valid message type",
         "Please select a valid message type!"},
        {"no priority", "Hello", "9123", 0, -1, "No valid priority level",
         "Please select a valid priority level!"},
    };
    for (const Case &c : cases) {
        CSendSMSDlg dialog;
        dialog.show();
        EXPECT_EQ(Combo(dialog, "messageTypeCombo")->currentIndex(), -1)
            << "DefaultDevice 3 without the gateway selects nothing";
        Type(dialog, "messageEdit", c.message);
        Type(dialog, "numbersEdit", c.typed);
        if (c.messageType >= 0)
            Combo(dialog, "messageTypeCombo")->setCurrentIndex(c.messageType);
        Combo(dialog, "priorityCombo")->setCurrentIndex(c.priority);
        ClickOn(dialog, "sendButton");
        // Without a message box, the lookup of back() below would have nothing to read, so the
        // case stops here.
        ASSERT_FALSE(m_driver.MessageBoxes().empty()) << c.name;
        // Message boxes accumulate across cases, so back() is the one this case just raised.
        const vexa::test::SeenMessageBox &box = m_driver.MessageBoxes().back();
        EXPECT_EQ(box.caption, c.caption) << c.name;
        EXPECT_EQ(box.text, c.text) << c.name;
        EXPECT_EQ(box.icon, QMessageBox::Warning) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name << ": the dialog stays open";
    }
    // Across all four failed attempts, not a single job was submitted.
    EXPECT_TRUE(Jobs().empty());
}

TEST_F(SendDialogsTest, RecipientsAndTypedNumbersGoAsTwoJobsRecipientsFirst)
{
    StartInterfaces();
    // Ann is also in Staff, so she is reached both through the group and on her own. Both still
    // appear among the recipient job's targets.
    const long ann = AddContact("Ann", "91110001");
    const long staff = AddGroup("Staff", {ann});
    CSendSMSDlg dialog;
    // The message is set before show(). The counter stays blank until the user changes the text.
    dialog.SetMessage("Forwarded text");
    dialog.show();
    EXPECT_EQ(dialog.MessageEdit()->toPlainText(), "Forwarded text");
    EXPECT_EQ(Counter(dialog), "") << "blank until the message changes";
    // Tags 1, 2 and 10 to 14 are enabled in this dialog's message editor; tag 3 is not.
    for (const int tag : {1, 2, 10, 11, 12, 13, 14})
        EXPECT_TRUE(dialog.MessageEdit()->IsMsgTagEnabled(tag)) << tag;
    EXPECT_FALSE(dialog.MessageEdit()->IsMsgTagEnabled(3));
    EXPECT_EQ(Combo(dialog, "priorityCombo")->currentText(), "Normal");
    EXPECT_EQ(Combo(dialog, "messageTypeCombo")->currentText(), "Normal Text via modem");

    // Runs when recipientsButton opens the picker. It ticks Ann through the check-list model and
    // Staff in the group list, then accepts.
    m_driver.OnNextDialog<CRecipientDlg>([ann](CRecipientDlg &picker) {
        vexa::ui::CheckListModel &contacts = picker.m_contactList->Model();
        contacts.setData(contacts.index(contacts.FindItemData(ann)), Qt::Checked,
                         Qt::CheckStateRole);
        picker.m_groupList->findItems("Staff", Qt::MatchExactly)
            .front()
            ->setCheckState(Qt::Checked);
        picker.accept();
    });
    ClickOn(dialog, "recipientsButton");
    // Groups come first, marked with "#", followed by contacts. Each entry ends with ";".
    EXPECT_EQ(dialog.findChild<QPlainTextEdit *>("recipientsEdit")->toPlainText(), "#Staff;Ann;");
    dialog.MessageEdit()->moveCursor(QTextCursor::End);
    // A real key click changes the message, which makes the counter appear. "Forwarded text!" is
    // 15 characters, which fits in 1 SMS.
    QTest::keyClicks(dialog.MessageEdit(), "!");
    EXPECT_EQ(Counter(dialog), "[15 characters, 1 SMS]");
    // The split keeps " 9456" with its blank, yet the job below carries "9456".
    Type(dialog, "numbersEdit", "9123, 9456,");
    Combo(dialog, "messageTypeCombo")->setCurrentIndex(UnicodeTextViaModem);
    Combo(dialog, "priorityCombo")->setCurrentIndex(HighPriority);
    // Ticking this box shows up as IgnoreDNC 1 in both job headers.
    dialog.findChild<QCheckBox *>("ignoreSubscriptionCheck")->setChecked(true);
    TypeInto(dialog, "senderIDEdit", "Clinic");
    vexa::test::SavePicture(dialog, "send-sms.png");
    ClickOn(dialog, "sendButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const auto jobs = Jobs();
    // The recipients go as one job and the typed numbers as another, with the recipient job first.
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].header.JobType, RecipientJobType);
    EXPECT_EQ(Targets(jobs[0].body),
              QStringList({QStringLiteral("0:%1").arg(staff), QStringLiteral("1:%1").arg(ann)}));
    EXPECT_EQ(jobs[1].header.JobType, SMSJobType);
    EXPECT_EQ(Targets(jobs[1].body), QStringList({"9123", "9456"})) << "blanks are no digits";
    // Both jobs carry the same route, origin, ignore flag and sender ID, and both take their
    // submit time from the fixture's clock.
    for (const auto &job : jobs) {
        EXPECT_EQ(job.interface, "GSMTerminalManager");
        EXPECT_EQ(job.header.InterfaceName, "GSMTerminalManager");
        EXPECT_EQ(job.header.Origin, UserOrigin);
        EXPECT_EQ(job.header.IgnoreDNC, 1);
        EXPECT_EQ(job.header.SenderID, "Clinic");
        EXPECT_EQ(job.header.SubmitTime, clock.Now());
    }
    const auto &sms = std::get<SMS_JOB>(jobs[1].body);
    EXPECT_EQ(sms.Message, "Forwarded text!");
    EXPECT_EQ(sms.DCS, UnicodeTextViaModem);
    EXPECT_EQ(sms.Priority, HighPriority);
    EXPECT_EQ(sms.JobID, 0);
    EXPECT_EQ(std::get<RECIPIENT_JOB>(jobs[0].body).Message, "Forwarded text!");
}

TEST_F(SendDialogsTest, CounterSaysHowManySmsTheTextTakesUnderTheConcatenationSetting)
{
    StartInterfaces();
    // 161 characters is one more than a single 7-bit SMS holds, so every case needs more than one
    // part.
    const QString text(161, QLatin1Char('a'));
    struct Case
    {
        int concatenation;
        int messageType;
        const char *counter;
    };
    // 7-bit: 153 per joined part, 148 per "Msg k/n:" piece; UCS2: 67 joined, 50 per piece.
    const Case cases[] = {
        {1, NormalTextViaModem, "[161 characters, 2 SMS]"},
        {0, NormalTextViaModem, "[161 characters, 2 SMS]"},
        {1, UnicodeTextViaModem, "[161 characters, 3 SMS]"},
        {0, UnicodeTextViaModem, "[161 characters, 4 SMS]"},
        {1, NormalTextViaHTTP, "[161 characters, 2 SMS]"},
        {0, UnicodeTextViaHTTP, "[161 characters, 4 SMS]"},
    };
    // With the gateway on, the HTTP message types are offered in the type combo.
    SetGeneral("HTTPSMS", "HasHTTPSMS", "1");
    for (const Case &c : cases) {
        // The concatenation setting is read from the interface manager, and is changed before each
        // dialog is built.
        m_eim->SetSupportConcat(c.concatenation);
        CSendSMSDlg dialog;
        dialog.show();
        Combo(dialog, "messageTypeCombo")->setCurrentIndex(NormalTextViaModem);
        // Choosing a type before any text leaves the counter blank. Only the type change after the
        // text is typed produces the count.
        EXPECT_EQ(Counter(dialog), "") << "a type chosen before any text leaves the count blank";
        Type(dialog, "messageEdit", text);
        Combo(dialog, "messageTypeCombo")->setCurrentIndex(c.messageType);
        EXPECT_EQ(Counter(dialog), c.counter) << c.concatenation << " " << c.messageType;
    }
    // The reply dialog counts as soon as its message is set: "Hi" is 2 characters in 1 SMS.
    CReplySenderDlg reply;
    reply.show();
    Type(reply, "messageEdit", "Hi");
    EXPECT_EQ(Counter(reply), "[2 characters, 1 SMS]");
}

TEST_F(SendDialogsTest, ContactsNotSubscribedAreCountedAndNamedBeforeTheJobGoes)
{
    StartInterfaces();
    m_addressBook->SetDefaultSMSSubscribe(1); // unset subscriptions count as "no"
    const long ann = AddContact("Ann", "91110001");
    const long bob = AddContact("Bob", "91110002");
    const long cat = AddContact("Cat", "91110003");
    // Dan has no mobile number, which the last case uses.
    const long dan = AddContact("Dan", "");
    // Of the four contacts, only Cat is marked subscribed.
    ASSERT_EQ(m_addressBook->SetSubscriptionByMobile("91110003", true), 0);
    // Every such box says where a contact's subscription is set and what an unset one follows.
    const QString Where
        = "A contact's subscription is its \"SMS Subscription\" field on the Address Book page; "
          "where that is not set, \"Default SMS Subscription\" under Tools > Configuration "
          "Settings > Basic > Address Book decides.";
    // Turns contact IDs into the Contact recipients that SetRecipients takes.
    const auto picked = [&](std::vector<long> ids) {
        std::vector<CRecipient> recipients;
        for (long id : ids)
            recipients.push_back(CRecipient(CRecipient::Contact, id));
        return recipients;
    };
    struct Case
    {
        const char *name;
        std::vector<long> contacts;
        QString typed;
        bool ignore;
        QMessageBox::StandardButton answer; // a notice that nothing went has OK alone
        QString caption;                    // of the message shown; empty: none
        QString text;
        size_t jobs;
    };
    // Worked: Ann and Cat are picked and Bob's number is typed, making 3 recipients. Ann and Bob
    // are unsubscribed, so "2 of the 3", and "the other 1" is Cat.
    const Case cases[] = {
        {"all subscribed", {cat}, "", false, QMessageBox::Yes, "", "", 1},
        {"some left out, user sends to the rest",
         {ann, cat},
         "91110002",
         false,
         QMessageBox::Yes,
         "Recipients not subscribed",
         "2 of the 3 recipients will be left out as not subscribed to SMS: Ann, Bob.\n\n" + Where
             + "\n\nSend to the other 1?",
         2},
        {"some left out, user declines",
         {ann, cat},
         "",
         false,
         QMessageBox::No,
         "Recipients not subscribed",
         "1 of the 2 recipients will be left out as not subscribed to SMS: Ann.\n\n" + Where
             + "\n\nSend to the other 1?",
         0},
        {"nobody subscribed",
         {ann, bob},
         "",
         false,
         QMessageBox::Ok,
         "No subscribed recipient",
         "Nothing was sent: all 2 recipients are not subscribed to SMS: Ann, Bob.\n\n" + Where
             + "\n\nTick \"Ignore SMS Subscription status\" to send to them anyway.",
         0},
        {"nobody subscribed, but ignored", {ann, bob}, "", true, QMessageBox::Yes, "", "", 1},
        {"no mobile at all",
         {dan},
         "",
         true,
         QMessageBox::Ok,
         "No valid recipients",
         "Nothing was sent: none of the recipients has a mobile number.",
         0},
    };
    // Saves a picture of the box whose text carries this phrase, which only the "nobody
    // subscribed" case raises.
    m_driver.PictureOfMessageBox("Nothing was sent: all 2", "send-sms-no-subscribed.png");
    for (const Case &c : cases) {
        // Message boxes pile up across cases, so each case compares against the count before it
        // ran.
        const size_t seen = m_driver.MessageBoxes().size();
        m_driver.SetDefaultAnswer(c.answer);
        CSendSMSDlg dialog;
        dialog.show();
        dialog.SetRecipients(picked(c.contacts));
        Type(dialog, "messageEdit", "Clinic closed today");
        Type(dialog, "numbersEdit", c.typed);
        dialog.findChild<QCheckBox *>("ignoreSubscriptionCheck")->setChecked(c.ignore);
        ClickOn(dialog, "sendButton");
        // An empty caption means this case must raise no box at all.
        if (c.caption.isEmpty()) {
            EXPECT_EQ(m_driver.MessageBoxes().size(), seen) << c.name;
        } else {
            ASSERT_EQ(m_driver.MessageBoxes().size(), seen + 1) << c.name;
            EXPECT_EQ(m_driver.MessageBoxes().back().caption, c.caption) << c.name;
            EXPECT_EQ(m_driver.MessageBoxes().back().text, c.text) << c.name;
        }
        EXPECT_EQ(Jobs().size(), c.jobs) << c.name;
        // The dialog closes as accepted exactly when at least one job was submitted. A declined or
        // empty send keeps it open.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.jobs > 0)
            << c.name << ": closed as sent only when a job went";
    }
}

TEST_F(SendDialogsTest, TheRouteFollowsModeAndMessageTypeWithTheGatewayEntries)
{
    StartInterfaces({"VexaAgent", "HTTPSMS", "GSMTerminalManager"});
    SetGeneral("HTTPSMS", "HasHTTPSMS", "1");
    // DefaultDevice 4 preselects type index 4, as checked below.
    SetGeneral("HTTPSMS", "DefaultDevice", "4");
    struct Case
    {
        int mode;
        int messageType;
        const char *interface;
    };
    // The HTTP message types go to HTTPSMS in any mode. Modem types go to VexaAgent in Agent mode
    // and to GSMTerminalManager in Server mode.
    const Case cases[] = {
        {CResourceHandler::Agent, UnicodeTextViaModem, "VexaAgent"},
        {CResourceHandler::Agent, NormalTextViaHTTP, "HTTPSMS"},
        {CResourceHandler::Server, EightBitDataViaModem, "GSMTerminalManager"},
        {CResourceHandler::Standalone, UnicodeTextViaHTTP, "HTTPSMS"},
    };
    for (const Case &c : cases) {
        CResourceHandler::GetInstance()->SetMode(c.mode);
        CSendSMSDlg dialog;
        dialog.show();
        // With the gateway on, the combo offers five message types.
        EXPECT_EQ(Combo(dialog, "messageTypeCombo")->count(), 5);
        EXPECT_EQ(Combo(dialog, "messageTypeCombo")->currentIndex(), 4) << "DefaultDevice";
        Type(dialog, "messageEdit", "Hi");
        Type(dialog, "numbersEdit", "9123");
        Combo(dialog, "messageTypeCombo")->setCurrentIndex(c.messageType);
        ClickOn(dialog, "sendButton");
        const auto jobs = Jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].interface, c.interface) << c.mode << " " << c.messageType;
        // The job's DCS is the index chosen in the type combo.
        EXPECT_EQ(std::get<SMS_JOB>(jobs[0].body).DCS, c.messageType);
    }
    // The mode lives in the resource handler singleton, so it is put back to Standalone for the
    // tests that follow.
    CResourceHandler::GetInstance()->SetMode(CResourceHandler::Standalone);
}

// Sending through an interface the program does not run leaves the message unsent: the user is
// told which interface is missing and keeps what was typed.
TEST_F(SendDialogsTest, AJobNoInterfaceTakesKeepsTheDialogOpenAndNamesTheInterface)
{
    // Only HTTPSMS runs, so a send routed to GSMTerminalManager finds no interface to take it.
    StartInterfaces({"HTTPSMS"});
    const QString missing
        = "The message was not sent: no interface \"GSMTerminalManager\" is running.";
    {
        CSendSMSDlg dialog;
        dialog.show();
        Type(dialog, "messageEdit", "Hello");
        Type(dialog, "numbersEdit", "9123");
        ClickOn(dialog, "sendButton");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.MessageEdit()->toPlainText(), "Hello");
    }
    {
        CReplySenderDlg reply;
        reply.SetReplyNumber("9123;");
        reply.show();
        ClickOn(reply, "sendButton");
        EXPECT_TRUE(reply.isVisible());
    }
    {
        // In Agent mode the other dialogs route modem types to VexaAgent. The test send still
        // names GSMTerminalManager.
        CResourceHandler::GetInstance()->SetMode(CResourceHandler::Agent);
        CTestSendDlg test;
        test.show();
        TypeInto(test, "recipientEdit", "9123");
        TypeInto(test, "timesEdit", "2");
        ClickOn(test, "sendButton");
        EXPECT_TRUE(test.isVisible()) << "the test send always goes through the modems";
        CResourceHandler::GetInstance()->SetMode(CResourceHandler::Standalone);
    }
    // One warning per dialog, each with the same caption and text.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 3u);
    for (const auto &box : m_driver.MessageBoxes()) {
        EXPECT_EQ(box.caption, "Message not sent");
        EXPECT_EQ(box.text, missing);
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(Jobs().empty());
    // The unsent numbers stand in the log as failed.
    std::vector<CTransactionQueryResult> incoming, outgoing;
    ASSERT_EQ(m_log->Query(CTransactionQuery(), incoming, outgoing), 0);
    // Worked: one number from Send SMS, one from the reply and two from the test send (times 2)
    // make four failed rows.
    EXPECT_EQ(outgoing.size(), 4u);
    for (const auto &row : outgoing)
        EXPECT_EQ(row.Success, 0);

    // Before the interfaces run at all.
    CResourceHandler::GetInstance()->SetEIManager(nullptr);
    CSendSMSDlg early;
    early.show();
    Type(early, "messageEdit", "Hello");
    Type(early, "numbersEdit", "9123");
    ClickOn(early, "sendButton");
    EXPECT_TRUE(early.isVisible());
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "The message was not sent: the message interfaces are not running.");
}

TEST_F(SendDialogsTest, ReplySendsToTheTrimmedNumbersWithoutChecks)
{
    StartInterfaces();
    // DefaultDevice 3 with no gateway leaves the reply's type unselected, which the check below
    // confirms.
    SetGeneral("HTTPSMS", "DefaultDevice", "3");
    struct Case
    {
        const char *name;
        QString to;
        QString message;
        QStringList numbers; // empty: nothing submitted
    };
    const Case cases[] = {
        {"two numbers as the log gives them", "9123;9456;", "Thanks", {"9123", "9456"}},
        {"spaces and a doubled separator", " 9123 ;;", "Thanks", {"9123"}},
        {"an empty message is sent", "9123", "", {"9123"}},
        {"an empty To submits nothing", "", "Thanks", {}},
    };
    for (const Case &c : cases) {
        CReplySenderDlg reply;
        reply.SetReplyNumber(c.to);
        reply.show();
        EXPECT_EQ(reply.findChild<QPlainTextEdit *>("toEdit")->toPlainText(), c.to);
        EXPECT_EQ(Counter(reply), "");
        EXPECT_EQ(Combo(reply, "messageTypeCombo")->currentIndex(), -1);
        // The message is set directly, so an empty one can be tried.
        reply.MessageEdit()->setPlainText(c.message);
        if (QString(c.name) == "two numbers as the log gives them")
            vexa::test::SavePicture(reply, "send-message.png");
        ClickOn(reply, "sendButton");
        // The reply closes as accepted in every case, even when nothing is submitted.
        EXPECT_EQ(reply.result(), QDialog::Accepted) << c.name;
        const auto jobs = Jobs();
        if (c.numbers.isEmpty()) {
            EXPECT_TRUE(jobs.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(jobs.size(), 1u) << c.name;
        EXPECT_EQ(Targets(jobs[0].body), c.numbers) << c.name;
        const auto &sms = std::get<SMS_JOB>(jobs[0].body);
        EXPECT_EQ(sms.DCS, NormalTextViaModem) << "nothing selected counts as type 0";
        EXPECT_EQ(sms.Priority, NormalPriority);
        EXPECT_EQ(sms.Message, c.message);
        EXPECT_EQ(jobs[0].header.Origin, UserOrigin);
        EXPECT_EQ(jobs[0].interface, "GSMTerminalManager");
    }
    // Across all four cases the reply raised no message box: it runs none of the Send SMS checks.
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
}

TEST_F(SendDialogsTest, TestSendRepeatsOneNumberThroughTheModems)
{
    StartInterfaces();
    struct Case
    {
        QString times;
        QStringList numbers;
    };
    // A count of "0" still submits one job, just with no numbers.
    for (const Case &c : {Case{"3", {"9123", "9123", "9123"}}, Case{"0", {}}}) {
        CTestSendDlg test;
        test.show();
        EXPECT_EQ(test.windowTitle(), "Send to one number multiple times");
        // The padded entry is trimmed, and the trimmed form is written back into the field.
        TypeInto(test, "recipientEdit", "  9123 ");
        test.findChild<QPlainTextEdit *>("messageEdit")->setPlainText("ping");
        TypeInto(test, "timesEdit", c.times);
        if (c.times == "3")
            vexa::test::SavePicture(test, "send-to-one-number.png");
        ClickOn(test, "sendButton");
        EXPECT_EQ(test.result(), QDialog::Accepted);
        EXPECT_EQ(test.findChild<QLineEdit *>("recipientEdit")->text(), "9123");
        const auto jobs = Jobs();
        ASSERT_EQ(jobs.size(), 1u) << "a job also with no numbers";
        EXPECT_EQ(jobs[0].interface, "GSMTerminalManager");
        EXPECT_EQ(Targets(jobs[0].body), c.numbers);
        // The test send leaves IgnoreDNC at 0 and the sender ID empty.
        EXPECT_EQ(jobs[0].header.IgnoreDNC, 0);
        EXPECT_EQ(jobs[0].header.SenderID, "");
        EXPECT_EQ(std::get<SMS_JOB>(jobs[0].body).Message, "ping");
    }
    CTestSendDlg wrong;
    wrong.show();
    // A count that is not an integer raises a single warning, keeps the dialog open and submits
    // nothing.
    TypeInto(wrong, "timesEdit", "three");
    ClickOn(wrong, "sendButton");
    EXPECT_TRUE(wrong.isVisible());
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Please enter an integer."});
    EXPECT_TRUE(Jobs().empty());
}

// A number typed the way the country writes it at home, with blanks, hyphens or brackets, is the
// number the address book stores: the contact who does not want SMS is named before anything
// goes, and the job carries the stored form, while a short code goes out as typed.
TEST_F(SendDialogsTest, TypedNumbersFindTheirContactAndGoInTheStoredForm)
{
    StartInterfaces();
    // With +46, a national number loses its leading 0 and gains the code. Worked: "070-333 44 55"
    // without hyphens and blanks is 0703334455, which becomes +46703334455, Ann's stored number.
    m_addressBook->SetDefaultAreaCode("+46");
    ASSERT_EQ(m_addressBook->GetDefaultSMSSubscribe(), 1) << "shipped: an unset subscription is no";
    // Ann's subscription stays unset, which the default makes a "no". Bob's is set to no
    // explicitly.
    AddContact("Ann", "+46703334455"); // subscription never set
    AddContact("Bob", "+46701112233");
    ASSERT_EQ(m_addressBook->SetSubscriptionByMobile("+46701112233", false), 0);
    enum Window
    {
        Send,
        Reply
    };
    struct Case
    {
        const char *name;
        Window window;
        QString typed;
        QMessageBox::StandardButton answer;
        QString named; // the contact the question names
        QStringList sent;
    };
    // Each case types one contact's number plus the short code 1234, so every question reads "1 of
    // the 2".
    const Case cases[] = {
        {"national", Send, "0703334455, 1234", QMessageBox::No, "Ann", {}},
        {"hyphens and blanks", Send, "070-333 44 55,1234", QMessageBox::Yes, "Ann",
         {"+46703334455", "1234"}},
        {"subscription NO", Send, "0701112233,1234", QMessageBox::No, "Bob", {}},
        {"reply, national", Reply, "0703334455;1234;", QMessageBox::No, "Ann", {}},
        {"reply, hyphens and blanks", Reply, "070-333 44 55; 1234", QMessageBox::Yes, "Ann",
         {"+46703334455", "1234"}},
        {"reply, brackets, subscription NO", Reply, "(070) 111 22 33;1234", QMessageBox::No, "Bob",
         {}},
    };
    m_driver.PictureOfMessageBox("SMS: Ann", "send-sms-typed-number-not-subscribed.png");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_driver.SetDefaultAnswer(c.answer);
        const size_t seen = m_driver.MessageBoxes().size();
        // Both dialog kinds are held as a QDialog. Only the number field differs: numbersEdit for
        // Send SMS, toEdit for the reply.
        std::unique_ptr<QDialog> dialog;
        if (c.window == Send) {
            dialog = std::make_unique<CSendSMSDlg>();
            dialog->show();
            Type(*dialog, "numbersEdit", c.typed);
        } else {
            dialog = std::make_unique<CReplySenderDlg>();
            dialog->show();
            Type(*dialog, "toEdit", c.typed);
        }
        Type(*dialog, "messageEdit", "Table for two at eight?");
        ClickOn(*dialog, "sendButton");
        // Exactly one new box per case: the subscription question.
        ASSERT_EQ(m_driver.MessageBoxes().size(), seen + 1);
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Recipients not subscribed");
        // Only the opening is compared, because the rest of the text carries the subscription
        // notes.
        EXPECT_TRUE(m_driver.MessageBoxes().back().text.startsWith(
            "1 of the 2 recipients will be left out as not subscribed to SMS: " + c.named + "."))
            << m_driver.MessageBoxes().back().text.toStdString();
        const auto jobs = Jobs();
        // Answering No submits nothing and keeps the dialog open.
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(jobs.empty()) << "No sends nothing";
            EXPECT_TRUE(dialog->isVisible());
            continue;
        }
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(Targets(jobs[0].body), c.sent);
    }

    // The test tool asks nothing, and sends to the stored form too.
    CTestSendDlg test;
    test.show();
    // The test send asks no question even though Ann is unsubscribed, and repeats her stored form
    // twice.
    TypeInto(test, "recipientEdit", "070-333 44 55");
    TypeInto(test, "timesEdit", "2");
    ClickOn(test, "sendButton");
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Targets(jobs[0].body), QStringList({"+46703334455", "+46703334455"}));
}

// On a British SIM a mobile typed as the British write it leaves the modem as its contact's
// international number, where the modem would refuse it as typed, and the OutBox names the
// contact.
TEST_F(SendDialogsTest, ATypedBritishNumberLeavesTheModemAsItsContactsNumber)
{
    // One simulated modem, whose sent messages Accepted reads.
    vexa::test::SimulatedModems modems(1);
    // The guard stops the interfaces before the simulator is destroyed.
    const auto stop = StartModems(modems);
    // Worked: "07700 900124" without the blank is 07700900124. Dropping the 0 and adding +44 gives
    // +447700900124, Kim's number.
    m_addressBook->SetDefaultAreaCode("+44");
    AddContact("Kim", "+447700900124");
    ASSERT_EQ(m_addressBook->SetSubscriptionByMobile("+447700900124", true), 0);

    SendTyped("07700 900124", "Your table is ready");
    // The modem must accept the message under the international number within 30 seconds.
    ASSERT_TRUE(
        WaitUntil([&] { return Accepted(modems, "+447700900124", "Your table is ready"); }, 30s));

    CTransactionPage page;
    page.resize(1000, 640);
    page.show();
    // Activating the page lets its OutBox be searched for the row.
    page.OnSetActive();
    // The row names the contact "Kim" rather than the typed number, with status OK.
    EXPECT_EQ(Listed(page, "Your table is ready", "Kim"), "Kim|OK");
    vexa::test::SavePicture(page, "transaction-page-typed-british-number.png");
}

// Germans write a mobile with a slash after its prefix (Shift and 7 on their keyboard), and
// typographic text puts dashes other than "-" between digits (AltGr and "-" on some): both leave
// the modem as the contact's number. A letter among the
// digits still makes the number fail, with the reason in the log, and so do two numbers typed
// with a slash between them, which joined would be a number nobody has.
TEST_F(SendDialogsTest, TypedNumbersWithASlashOrADashLeaveTheModemAndALetterFails)
{
    vexa::test::SimulatedModems modems(1);
    const auto stop = StartModems(modems);
    // Worked: "0151/23456789" without the slash, its 0 dropped and +49 added, is Jan's
    // +4915123456789. "0170–12345678" becomes Uta's +4917012345678 in the same way.
    m_addressBook->SetDefaultAreaCode("+49");
    AddContact("Jan", "+4915123456789");
    AddContact("Uta", "+4917012345678");
    for (const char *mobile : {"+4915123456789", "+4917012345678"})
        ASSERT_EQ(m_addressBook->SetSubscriptionByMobile(mobile, true), 0);

    const QString text = "Ihr Tisch ist bereit";
    // "/" with Shift, the en dash with AltGr, the capital O with Shift.
    SendKeyed({{u"0151/23456789, "_s, ModifierKey::Shift},
               {u"0170\u201312345678"_s, ModifierKey::AltGr},
               {u", 07O3334455, 0151/23456789/90"_s, ModifierKey::Shift}},
              text);
    // The test proceeds only once the modem has accepted both contacts' messages.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Accepted(modems, "+4915123456789", text)
                   && Accepted(modems, "+4917012345678", text);
        },
        30s));

    CTransactionPage page;
    page.resize(1000, 640);
    page.show();
    page.OnSetActive();
    EXPECT_EQ(Listed(page, text, "Jan"), "Jan|OK");
    EXPECT_EQ(Listed(page, text, "Uta"), "Uta|OK");
    // A failed number is listed under the party exactly as typed, with status ERR.
    EXPECT_EQ(Listed(page, text, "07O3334455"), "07O3334455|ERR");
    CTransactionQueryResult record;
    // The record ID comes from the row's UserRole data, and the reason is read from that record.
    CResourceHandler::GetInstance()->GetTransactionManager()->GetRecord(
        ListedID(page, text, "07O3334455"), record);
    EXPECT_EQ(record.Reason, "the number is not valid");
    // Two numbers joined by a slash also fail, with the same reason recorded.
    EXPECT_EQ(Listed(page, text, "0151/23456789/90"), "0151/23456789/90|ERR");
    CResourceHandler::GetInstance()->GetTransactionManager()->GetRecord(
        ListedID(page, text, "0151/23456789/90"), record);
    EXPECT_EQ(record.Reason, "the number is not valid");
}
