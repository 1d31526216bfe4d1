// The whole program with a modem that takes its time: what the user sends from "Send SMS" must
// wait visibly in the traffic monitor, leave the modem, and be logged as sent; what the modem
// receives must be logged and answerable from the InBox; and the reports must say all of it.
#include "addressbook/addressbookmanager.h"
#include "agents/transactionmanager.h"
#include "app/vexaapp.h"
#include "autoresponse/autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "simulatedmodems.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"
#include "ui/messaging/replysenderdlg.h"
#include "ui/messaging/sendsmsdlg.h"
#include "ui/messaging/trafficmonitordlg.h"
#include "ui/messaging/transactionpage.h"
#include "ui/messaging/transactionreportdlg.h"
#include "ui/messaging/transactionreports.h"
#include "ui/shell/mainframe.h"
#include "ui/shell/mainsheet.h"
#include "ui/shell/sendrecordnotice.h"
#include "ui/support/contextmenu.h"
#include "ui/support/faketray.h"
#include "ui/support/modaldriver.h"
#include "ui/support/reportreaders.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/sortlistctrl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTableView>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vexa::test::ClickOn;
using vexa::test::WaitUntil;

namespace {

// Customer is entered in the address book during the test, but Caller never is. That is why
// replies and incoming rows show Caller as an unregistered party.
const QString Customer = "+6591234567";
const QString Caller = "+6598765432";

// Each test writes its ini files first and only then calls Start.
class ProgramMessagingTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // m_app stays null when a test fails before Start has made it, so there is nothing to
        // exit.
        if (m_app)
            m_app->ExitInstance();
    }

    // The program started as the user starts it, its one modem the simulator.
    void Start()
    {
        // Both files are written into the data folder before CVexaApp is made on that folder with
        // --data.
        m_folder.WriteFile("General.ini", "[General]\nStartMode=0\n");
        m_folder.WriteFile("EIM.ini", m_modems.EIMIni());
        m_app = std::make_unique<CVexaApp>(QStringList{"vexa", "--data", m_folder.Path()});
        // Terminal detection comes from the simulated modems, so only the simulator is probed.
        m_app->SetManagerSteps(StandardManagerSteps([this] { return m_modems.Detector(); }));
        m_app->SetStartupUi({});
        m_app->SetTray(&m_tray);
        ASSERT_TRUE(m_app->InitInstance());
    }

    // Looks up a main-frame command by its object name. A missing action fails the test instead of
    // being ignored.
    void Trigger(const char *command)
    {
        QAction *action = m_app->MainFrame()->findChild<QAction *>(command);
        ASSERT_TRUE(action) << command;
        action->trigger();
    }

    // Searches today's rows again until the list holds a row with these cells.
    static bool ShowsRow(CTransactionPage &page, CSortListCtrl *list, const QString &party,
                         const QString &message, const QString &status)
    {
        // The outer wait repeats a full search for up to 30 seconds. The inner wait makes sure
        // each search has finished before its rows are read. A row matches on party (column 0),
        // message (column 1) and status (column 3).
        return WaitUntil(
            [&] {
                ClickOn(page, "searchButton");
                if (!WaitUntil([&] { return !page.IsSearching(); }))
                    return false;
                const QAbstractItemModel *model = list->model();
                for (int row = 0; row < model->rowCount(); ++row)
                    if (model->index(row, 0).data() == party
                        && model->index(row, 1).data() == message
                        && model->index(row, 3).data() == status)
                        return true;
                return false;
            },
            30s);
    }

    // Returns the first row whose message column equals the text, or -1 when no row does.
    static int RowOf(CSortListCtrl *list, const QString &message)
    {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 1).data() == message)
                return row;
        return -1;
    }

    // Polls the simulator's list of sent messages for up to 30 seconds, until one matches both the
    // number and the text.
    bool ModemSent(const QString &number, const QString &text)
    {
        return WaitUntil(
            [&] {
                for (const vexa::modemsim::SentSms &sms : m_modems[0].SentMessages())
                    if (sms.number == number && sms.text == text)
                        return true;
                return false;
            },
            30s);
    }

    // Writes the report of the page's last search in the form chosen, as the user does.
    void Report(CTransactionPage &page, int type, const QString &path)
    {
        // The file chooser's handler is registered inside the report window's callback. That way
        // it catches the chooser that the browse button opens, not some earlier dialog. The combo
        // index picks the format: the test uses 1 for text, 0 for HTML and 2 for a workbook.
        m_driver.OnNextDialog<CTransactionReportDlg>(
            [this, type, path](CTransactionReportDlg &report) {
                report.findChild<QComboBox *>("fileTypeCombo")->setCurrentIndex(type);
                m_driver.OnNextDialog<QFileDialog>(
                    [path](QFileDialog &chooser) { vexa::test::SaveAs(chooser, path); });
                ClickOn(report, "browseButton");
                ClickOn(report, "generateButton");
            });
        ClickOn(page, "reportButton");
        // Only the last message box is checked, because the driver keeps the boxes from earlier
        // reports too.
        EXPECT_EQ(m_driver.MessageBoxTexts().last(), "Transaction Report generated successfully!");
    }

    vexa::test::TempDataFolder m_folder;
    vexa::test::SimulatedModems m_modems{1};
    vexa::test::FakeTray m_tray{false};
    std::unique_ptr<CVexaApp> m_app;
    vexa::test::ModalDriver m_driver;
};

} // namespace

TEST_F(ProgramMessagingTest, SendFollowReplyAndReportThroughASlowModem)
{
    // Every send waits four seconds for the network's answer.
    m_modems[0].SetCommandDelay("AT+CMGS", 4s);
    // Start runs after the delay is set, so the very first send already meets the slow modem.
    Start();
    // Ann, a customer who takes SMS.
    CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
    CUser ann;
    ann.ContactInfoStr[0] = "Ann";
    ann.ContactInfoStr[1] = Customer;
    ASSERT_EQ(addressBook->AddContact(ann), 0);
    // Ann is both stored and subscribed. The OutBox and the reports then show her name next to
    // Customer's number.
    ASSERT_EQ(addressBook->SetSubscriptionByMobile(Customer, true), 0);

    // "Send SMS" to a typed number.
    const QString notice = "Your order is ready";
    m_driver.OnNextDialog<CSendSMSDlg>([&](CSendSMSDlg &send) {
        send.findChild<QPlainTextEdit *>("numbersEdit")->setPlainText(Customer);
        send.MessageEdit()->setPlainText(notice);
        ClickOn(send, "sendButton");
    });
    Trigger("actionSendSMS");
    // No message box means the send window accepted the typed number and text without any
    // complaint.
    EXPECT_TRUE(m_driver.MessageBoxes().empty());

    // The traffic monitor shows it waiting at the modem.
    QString queued, length;
    // The monitor is read while the four-second delay still holds the send, so the job is still in
    // the queue with its recipient.
    m_driver.OnNextDialog<CTrafficMonitorDlg>([&](CTrafficMonitorDlg &monitor) {
        queued = monitor.Grid()->model()->index(0, 0).data().toString();
        length = monitor.findChild<QLabel *>("queueLengthText")->text();
        monitor.accept();
    });
    Trigger("actionTrafficMonitor");
    EXPECT_EQ(queued, Customer);
    EXPECT_EQ(length, "Queue length: 1");

    // It leaves the modem, and today's OutBox shows it sent to Ann.
    EXPECT_TRUE(ModemSent(Customer, notice)) << m_modems[0].TranscriptText().toStdString();
    CMainSheet *sheet = m_app->MainFrame()->Sheet();
    sheet->ShowTransactionPage();
    auto *page = qobject_cast<CTransactionPage *>(sheet->currentWidget());
    ASSERT_TRUE(page);
    EXPECT_TRUE(ShowsRow(*page, page->OutboxList(), "Ann", notice, "OK"));

    // A message the modem receives appears in the InBox, and "Reply to Sender" answers it.
    vexa::modemsim::IncomingSms question;
    question.sender = Caller;
    question.text = "Can I collect it tomorrow?";
    ASSERT_TRUE(m_modems[0].InjectSms(question));
    // It joins the InBox list by itself: nobody presses Search.
    ASSERT_TRUE(WaitUntil([&] { return RowOf(page->InboxList(), question.text) >= 0; }, 30s));
    ASSERT_TRUE(ShowsRow(*page, page->InboxList(), Caller, question.text, "OK"));
    const QString answer = "Yes, until 6 pm";
    m_driver.OnNextDialog<CReplySenderDlg>([&](CReplySenderDlg &reply) {
        EXPECT_EQ(reply.GetReplyNumber(), Caller);
        reply.MessageEdit()->setPlainText(answer);
        ClickOn(reply, "sendButton");
    });
    // Picks "Reply to Sender" from the context menu of the question's row. The reply window must
    // come pre-filled with Caller's number.
    vexa::test::ChooseFromRowMenu(*page->InboxList(), RowOf(page->InboxList(), question.text),
                                  "Reply to Sender");
    EXPECT_TRUE(ModemSent(Caller, answer));
    EXPECT_TRUE(ShowsRow(*page, page->OutboxList(), Caller, answer, "OK"));

    // The three reports of that search.
    std::vector<CTransactionQueryResult> incoming, outgoing;
    // Queries today's records straight from the transaction manager. The expected reports can then
    // use the same stored times, formatted with the report's own date function.
    CTransactionQuery today;
    today.QueryType = CTransactionQuery::Today;
    ASSERT_EQ(
        CResourceHandler::GetInstance()->GetTransactionManager()->Query(today, incoming, outgoing),
        0);
    ASSERT_EQ(incoming.size(), 1u);
    // Outgoing records come newest first: index 0 is the reply and index 1 is the first send. The
    // report bodies below list them in that order.
    ASSERT_EQ(outgoing.size(), 2u);
    const QString received = vexa::ui::messaging::ReportDate(incoming[0].DateTime);
    const QString replied = vexa::ui::messaging::ReportDate(outgoing[0].DateTime);
    const QString sent = vexa::ui::messaging::ReportDate(outgoing[1].DateTime);
    const QString imsi = vexa::test::SimulatedModems::Imsi(1);

    // The generation stamp has no milliseconds, so the lower bound is cut to a whole second. For
    // example, a "before" of 09:00:00.700 becomes 09:00:00, and a stamp of 09:00:00 still passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Report(*page, 1, m_folder.File("today.txt"));
    const QByteArray bytes = m_folder.ReadFile("today.txt");
    // The text report is UTF-16 little-endian with a byte-order mark. The bytes after the two mark
    // bytes are read two at a time as characters.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // "* Generation Date: " is 19 characters long, so the stamp starts 19 characters past it. The
    // stamp is also 19 characters: 10 for dd/MM/yyyy, a space, and 8 for HH:mm:ss.
    const qsizetype stamp = text.indexOf("* Generation Date: ") + 19;
    const QString generated = text.mid(stamp, 19);
    const QDateTime generatedAt = QDateTime::fromString(generated, "dd/MM/yyyy HH:mm:ss");
    EXPECT_TRUE(generatedAt >= before.addMSecs(-before.time().msec())
                && generatedAt <= QDateTime::currentDateTime())
        << generated.toStdString();
    // The expected file is built around the stamp read from it, so the whole file can be compared
    // exactly, with CRLF line ends and tab-separated fields.
    const QString golden
        = "**************************************************\r\n"
          "* Vexa Transaction Report\r\n*\r\n* Generation Date: "
          + generated
          + "\r\n* Query Type : Today's Transaction Records\r\n"
            "**************************************************\r\n\r\n"
            "INBOX\r\n------\r\n"
          + received + "\tOK\tFrom:" + Caller + "\tFrom:UnReg Sender\tRoute To:ALL\tIMSI:" + imsi
          + "\t" + question.text + "\r\n\r\nOUTBOX\r\n-------\r\n" + replied + "\tOK\tTo:" + Caller
          + "\tTo:UnReg Recipient\tRoute From:Local\tIMSI:" + imsi + "\t" + answer + "\r\n" + sent
          + "\tOK\tTo:" + Customer + "\tTo:Ann\tRoute From:Local\tIMSI:" + imsi + "\t" + notice
          + "\r\n\r\nTransaction Summary\r\n********************\r\n"
            "Total Incoming SMS : 1\r\nTotal Outgoing SMS : 2\r\n";
    // The expected text is encoded the same way as the file and given the same mark, so the
    // comparison is byte for byte.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    EXPECT_EQ(bytes, QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(golden)));

    Report(*page, 0, m_folder.File("today.html"));
    // Each section of the HTML report has its own header row followed by its data rows, in the
    // same order as the text report.
    const vexa::test::HtmlReport html = vexa::test::ReadHtml(m_folder.File("today.html"));
    const std::vector<QStringList> htmlRows{
        {"Date/Time", "From", "Status", "IMSI", "Route To", "Message"},
        {received, Caller + " (UnReg Sender)", "OK", imsi, "ALL", question.text},
        {"Date/Time", "To", "Status", "IMSI", "Route From", "Message"},
        {replied, Caller + " (UnReg Recipient)", "OK", imsi, "Local", answer},
        {sent, Customer + " (Ann)", "OK", imsi, "Local", notice}};
    EXPECT_EQ(html.rows, htmlRows);
    // The summary line is matched as the single entry the HTML reader records for it, together
    // with its other recorded fields.
    EXPECT_TRUE(html.paragraphs.contains("Total Outgoing SMS : 2\n|4|#0000FF"));

    // The workbook has an "Inbox" and an "Outbox" sheet. Row 0 of each is a header, so the first
    // send, being the oldest, is row 2 of the Outbox.
    Report(*page, 2, m_folder.File("today.xlsx"));
    const vexa::test::Workbook inbox
        = vexa::test::ReadWorkbook(m_folder.File("today.xlsx"), "Inbox");
    EXPECT_EQ(inbox.sheets, QStringList({"Inbox", "Outbox"}));
    ASSERT_EQ(inbox.rows.size(), 2u);
    EXPECT_EQ(inbox.rows[1],
              QStringList({received, "OK", Caller, "UnReg Sender", "ALL", imsi, question.text}));
    const vexa::test::Workbook outbox
        = vexa::test::ReadWorkbook(m_folder.File("today.xlsx"), "Outbox");
    ASSERT_EQ(outbox.rows.size(), 3u);
    EXPECT_EQ(outbox.rows[2], QStringList({sent, "OK", Customer, "Ann", "Local", imsi, notice}));
}

// A send the network refuses is not out of sight: the OutBox shows it failed without Search being
// pressed, and the job's failures come in one notice with how many failed and the first reason,
// not one box per number.
TEST_F(ProgramMessagingTest, SendsTheNetworkRefusesShowInTheOutBoxAndInOneNotice)
{
    // Every send is refused with code 21, which the expected notice below spells out with its
    // reason.
    m_modems[0].SetRefuseSend(21);
    Start();
    CMainSheet *sheet = m_app->MainFrame()->Sheet();
    sheet->ShowTransactionPage();
    auto *page = qobject_cast<CTransactionPage *>(sheet->currentWidget());
    ASSERT_TRUE(page);
    // Waits for the page's first search to end. Any failed rows that show up afterwards then come
    // from the page updating by itself.
    ASSERT_TRUE(WaitUntil([&] { return !page->IsSearching(); }));

    const QString text = "Closed today";
    m_driver.OnNextDialog<CSendSMSDlg>([&](CSendSMSDlg &send) {
        send.findChild<QPlainTextEdit *>("numbersEdit")->setPlainText("+6591110001,+6591110002");
        send.MessageEdit()->setPlainText(text);
        ClickOn(send, "sendButton");
    });
    Trigger("actionSendSMS");
    // Counts the OutBox rows that carry this text with status "ERR". Both numbers must fail,
    // giving 2.
    const auto failedRows = [&] {
        int rows = 0;
        const QAbstractItemModel *model = page->OutboxList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows += model->index(row, 1).data() == text && model->index(row, 3).data() == "ERR";
        return rows;
    };
    ASSERT_TRUE(WaitUntil([&] { return failedRows() == 2; }, 30s))
        << m_modems[0].TranscriptText().toStdString();
    QMessageBox *notice = m_app->MainFrame()->SendRecordNotice().FailureNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(),
              "2 SMS could not be sent. The first: to +6591110001, +CMS ERROR: 21 (short message "
              "transfer rejected).\n\nThe OutBox of the Transaction Manager page lists each SMS "
              "with the reason it failed.");
    // Counts the visible top-level windows named "sendFailureNotice". Two failures must still
    // produce exactly one.
    int notices = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        notices += window->objectName() == "sendFailureNotice" && window->isVisible();
    EXPECT_EQ(notices, 1);
}

// A voice call the modem hangs up gets the reply set on the auto-response page, through the
// managers the program puts together itself; an inactive reply sends nothing.
TEST_F(ProgramMessagingTest, AHungUpCallGetsTheActiveCallerReply)
{
    const QString reply = "Sorry we missed your call";
    // The reply is written into ARS.ini before Start, so it is active from the moment the managers
    // are built.
    m_folder.WriteFile("ARS.ini",
                       "[ReplyCaller]\nActive=1\nMsgType=0\nMessage=" + reply.toUtf8() + "\n");
    Start();
    // The call is injected only after the program has asked the modem for caller identification,
    // so the incoming call carries Caller's number.
    ASSERT_TRUE(WaitUntil([&] { return m_modems[0].TranscriptText().contains("AT+CLIP=1"); }));
    m_modems[0].InjectCall(Caller);
    EXPECT_TRUE(ModemSent(Caller, reply)) << m_modems[0].TranscriptText().toStdString();

    // Turns the reply off, then makes a second call from another number.
    CResourceHandler::GetInstance()->GetAutoResponseManager()->SetReplyCallerActive(0);
    const QString other = "+6591112222";
    m_modems[0].InjectCall(other);
    // Two ATH lines mean the program has hung up both calls, so its handling of the second call is
    // done.
    ASSERT_TRUE(WaitUntil([&] { return m_modems[0].TranscriptText().count("ATH") >= 2; }));
    const QString later = "Sent after the call";
    // A later send to Customer has to leave the modem before the sent list is checked. The check
    // is that nothing in it went to the second caller.
    CResourceHandler::GetInstance()->GetAutoResponseManager()->SendReply(Customer, later, 0);
    ASSERT_TRUE(ModemSent(Customer, later));
    for (const vexa::modemsim::SentSms &sms : m_modems[0].SentMessages())
        EXPECT_NE(sms.number, other);
}
