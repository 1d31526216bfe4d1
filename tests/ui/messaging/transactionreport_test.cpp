// The transaction report is the record of what was sent and received that a business keeps or
// hands on: each row's route and party must read as the log holds them, the outgoing total must
// count only what went out, and a report that is cancelled or cannot be written must say so and
// leave no file that looks complete. The files are read back byte for byte (text) and by
// independent readers (html5lib, openpyxl).
#include "messagingfixture.h"
#include "ui/messaging/transactionreportdlg.h"
#include "ui/messaging/transactionreports.h"
#include "ui/support/picture.h"
#include "ui/support/reportreaders.h"
#include "ui/widgets/backgroundwork.h"

#include <QComboBox>
#include <QDir>
#include <QStringEncoder>

using vexa::test::ClickOn;
using vexa::ui::WorkProgress;
using vexa::ui::messaging::ReportInput;
using vexa::ui::messaging::ReportResult;
using vexa::ui::messaging::ReportType;

namespace {

// The refusal reason set on the one failed outgoing row. Every report form shows it after "ER: "
// in that row's status, and only there.
const QString Refusal = "+CMS ERROR: 21 (short message transfer rejected)";

// Each test starts from a fixture holding one contact, Ann, and one agent, North. Their IDs link
// the log rows to a name and a route.
class TransactionReportTest : public vexa::test::MessagingUiFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first so that the contact and agent are added to a fresh store.
        MessagingUiFixture::SetUp();
        // Ann's number is written without a country code. The outgoing row to "+61412345678" still
        // reads "Ann" in every report because it carries Ann's user ID.
        ann = AddContact("Ann", "412345678");
        north = AddAgent("North");
    }

    // Builds one log row. Reason is left at its default, so a failed row shows a bare "ER" unless
    // a reason is set on it.
    static CTransactionQueryResult Row(long userID, const QString &number, long agentID,
                                       int success, const QString &imsi, const QString &message,
                                       const QDateTime &at)
    {
        CTransactionQueryResult row;
        row.UserID = userID;
        row.PhoneNum = number;
        row.AgentID = agentID;
        row.Success = success;
        row.IMSI = imsi;
        row.Message = message;
        row.DateTime = at;
        return row;
    }

    // A search by parameters in both directions, its rows newest first as the page holds them.
    ReportInput Input() const
    {
        ReportInput input;
        CTransactionQuery &q = input.query;
        // ByParameters is what makes the header list the InBox and OutBox query blocks. AllRows
        // and Today leave those blocks out, as the test further down checks.
        q.QueryType = CTransactionQuery::ByParameters;
        q.InboxEnabled = q.OutboxEnabled = 1;
        q.InboxFromEnabled = q.InboxToEnabled = 1;
        // In the golden text, At(9, 0) appears as "09/06/2014 00:00:00" and At(10, 23, 59, 59) as
        // "10/06/2014 23:59:59".
        q.InboxFrom = At(9, 0);
        q.InboxTo = At(10, 23, 59, 59);
        q.InboxIMSI = "525010000000001";
        q.RouteTo = "Local";
        q.OutboxTo = At(1, 0); // not enabled: not reported
        q.Originator = "North";
        input.senderList = "Ann;";
        input.recipientList = "#Staff;";
        // The incoming rows cover three route cases. Agent -1 reads "Local", agent 0 reads "ALL",
        // and agent 77, which matches no agent, reads "Unknown". User 0 reads "UnReg Sender", and
        // the failed row's message has a CRLF inside it.
        input.incoming
            = {Row(ann, "412345678", -1, 1, "525010000000001", "Hi, it's me", At(10, 9, 10, 5)),
               Row(0, "5551234", 0, 0, "", "Line one\r\nLine two", At(10, 8)),
               Row(0, "5559999", 77, 1, "", "x", At(10, 7))};
        // Outgoing route names follow a different mapping: agent 0 reads "Local" here, not "ALL".
        // North's ID reads "North", and 42 reads "Unknown".
        input.outgoing = {Row(ann, "+61412345678", 0, 1, "AAA", "Out 1", At(10, 9, 1)),
                          Row(0, "5550000", north, 1, "BBB", "Out 2", At(10, 9)),
                          Row(0, "5550001", 42, 0, "", "Out 3", At(9, 23, 59, 59))};
        // Only this failed row is given a reason, so its status becomes "ER: " followed by the
        // refusal text.
        input.outgoing.back().Reason = Refusal;
        // The generation time is fixed so the header is stable byte for byte. It reads "10/06/2014
        // 09:30:05".
        input.generated = At(10, 9, 30, 5);
        return input;
    }

    ReportResult Write(ReportType type, const QString &path, const ReportInput &input)
    {
        // A fresh WorkProgress that has not been cancelled. The cancel test builds its own
        // cancelled one instead.
        WorkProgress progress;
        return vexa::ui::messaging::WriteTransactionReport(type, path, input, progress);
    }

    // The names in the report's folder, hidden ones too: nothing half-written stays behind.
    QStringList FilesIn(const QString &folder) const
    {
        // Hidden files are listed too, so a dot-named temporary file left behind by a writer would
        // still be seen.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The IDs SetUp gets back from AddContact and AddAgent. They stay 0 until SetUp runs.
    long ann = 0;
    int north = 0;
};

QByteArray Utf16WithBom(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

} // namespace

TEST_F(TransactionReportTest, TextReportMatchesItsGoldenBytes)
{
    const QString path = m_folder.File("report.txt");
    // ASSERT stops the test here rather than comparing bytes of a file that was never written.
    ASSERT_EQ(Write(ReportType::Text, path, Input()).outcome, ReportResult::Written);
    // Lines end in CRLF, and the multi-line message is written raw inside its row. The OutBox
    // block shows no dates because only OutboxTo was set and it is not enabled. The totals are 3
    // incoming, which counts the failed inbox row, and 2 outgoing, which is 3 rows minus the
    // refused one.
    const QString golden
        = "**************************************************\r\n"
          "* Vexa Transaction Report\r\n*\r\n* Generation Date: 10/06/2014 09:30:05\r\n"
          "* Query Type : User-queried Transaction Records\r\n"
          "*\r\n* InBox Query:\r\n"
          "* Start Date/Time: 09/06/2014 00:00:00\r\n"
          "* End Date/Time: 10/06/2014 23:59:59\r\n"
          "* Sender List: Ann;\r\n"
          "* SIM Card IMSI: 525010000000001\r\n"
          "* Route To: Local\r\n"
          "*\r\n* OutBox Query:\r\n"
          "* Recipient List: #Staff;\r\n"
          "* Originator: North\r\n"
          "**************************************************\r\n\r\n"
          "INBOX\r\n------\r\n"
          "10/06/2014 09:10:05\tOK\tFrom:412345678\tFrom:Ann\tRoute To:Local\t"
          "IMSI:525010000000001\tHi, it's me\r\n"
          "10/06/2014 08:00:00\tER\tFrom:5551234\tFrom:UnReg Sender\tRoute To:ALL\tIMSI:\t"
          "Line one\r\nLine two\r\n"
          "10/06/2014 07:00:00\tOK\tFrom:5559999\tFrom:UnReg Sender\tRoute To:Unknown\tIMSI:\tx\r\n"
          "\r\nOUTBOX\r\n-------\r\n"
          "10/06/2014 09:01:00\tOK\tTo:+61412345678\tTo:Ann\tRoute From:Local\tIMSI:AAA\tOut 1\r\n"
          "10/06/2014 09:00:00\tOK\tTo:5550000\tTo:UnReg Recipient\tRoute From:North\tIMSI:BBB\t"
          "Out 2\r\n"
          "09/06/2014 23:59:59\tER: +CMS ERROR: 21 (short message transfer rejected)\t"
          "To:5550001\tTo:UnReg Recipient\tRoute From:Unknown\tIMSI:\t"
          "Out 3\r\n"
          "\r\nTransaction Summary\r\n********************\r\n"
          "Total Incoming SMS : 3\r\n"
          "Total Outgoing SMS : 2\r\n";
    EXPECT_EQ(m_folder.ReadFile("report.txt"), Utf16WithBom(golden))
        << "byte-order mark first, then the report as UTF-16LE";
}

TEST_F(TransactionReportTest, HtmlReportReadsBackThroughHtml5lib)
{
    const QString path = m_folder.File("report.html");
    ASSERT_EQ(Write(ReportType::Html, path, Input()).outcome, ReportResult::Written);
    // ReadHtml parses the file with html5lib, not with the code that wrote it.
    const vexa::test::HtmlReport html = vexa::test::ReadHtml(path);
    EXPECT_EQ(html.title, "Vexa Transaction Report");
    EXPECT_EQ(html.background, "#FFFF99");
    EXPECT_EQ(html.textColor, "#0000FF");
    // Each entry is the paragraph's text followed by its attributes as ReadHtml reports them. A
    // trailing "u" appears only on the title and the three section headings, and both totals keep
    // a trailing newline.
    EXPECT_EQ(
        html.paragraphs,
        QStringList({"Vexa Transaction Report|6|#0000FF|u",
                     "Generation Date: 10/06/2014 09:30:05|5|#0000FF",
                     "Query Type : User-queried Transaction Records|5|#0000FF",
                     "InBox Query:|5|#0000FF", "Start Date/Time: 09/06/2014 00:00:00|4|#0000FF",
                     "End Date/Time: 10/06/2014 23:59:59|4|#0000FF", "Sender List: Ann;|4|#0000FF",
                     "SIM Card IMSI: 525010000000001|4|#0000FF", "Route To: Local|4|#0000FF",
                     "OutBox Query:|5|#0000FF", "Recipient List: #Staff;|4|#0000FF",
                     "Originator: North|4|#0000FF", "INBOX|5|#0000FF|u", "OUTBOX|5|#0000FF|u",
                     "Transaction Summary|5|#0000FF|u", "Total Incoming SMS : 3\n|4|#0000FF",
                     "Total Outgoing SMS : 2\n|4|#0000FF"}));
    // There are two tables, each with its own header row. The number and name share one cell as
    // "number (name)". The CRLF message comes back as "\n" because HTML parsing turns CR LF into
    // LF.
    const std::vector<QStringList> rows{
        {"Date/Time", "From", "Status", "IMSI", "Route To", "Message"},
        {"10/06/2014 09:10:05", "412345678 (Ann)", "OK", "525010000000001", "Local", "Hi, it's me"},
        {"10/06/2014 08:00:00", "5551234 (UnReg Sender)", "ER", "", "ALL", "Line one\nLine two"},
        {"10/06/2014 07:00:00", "5559999 (UnReg Sender)", "OK", "", "Unknown", "x"},
        {"Date/Time", "To", "Status", "IMSI", "Route From", "Message"},
        {"10/06/2014 09:01:00", "+61412345678 (Ann)", "OK", "AAA", "Local", "Out 1"},
        {"10/06/2014 09:00:00", "5550000 (UnReg Recipient)", "OK", "BBB", "North", "Out 2"},
        {"09/06/2014 23:59:59", "5550001 (UnReg Recipient)", "ER: " + Refusal, "", "Unknown",
         "Out 3"}};
    EXPECT_EQ(html.rows, rows);
    // Header cells and data cells use the same width column by column and differ only in colour
    // and weight.
    EXPECT_EQ(html.headerStyle,
              QStringList({"14% #FF0000 bold", "20% #FF0000 bold", "6% #FF0000 bold",
                           "12% #FF0000 bold", "9% #FF0000 bold", "40% #FF0000 bold"}));
    EXPECT_EQ(html.dataStyle,
              QStringList({"14% #0000FF plain", "20% #0000FF plain", "6% #0000FF plain",
                           "12% #0000FF plain", "9% #0000FF plain", "40% #0000FF plain"}));
}

TEST_F(TransactionReportTest, WorkbookHasBothSheetsAndKeepsEveryCharacter)
{
    const QString path = m_folder.File("report.xls");
    ASSERT_EQ(Write(ReportType::Excel, path, Input()).outcome, ReportResult::Written);
    // A workbook is always written as ".xlsx", so the ".xls" name given to the writer must not
    // exist afterwards, even though the write reports Written.
    EXPECT_FALSE(QFile::exists(path));
    const QString written = path + "x";
    // ReadWorkbook reads the file with openpyxl. The sheet list it returns also shows that Outbox
    // follows Inbox.
    const vexa::test::Workbook inbox = vexa::test::ReadWorkbook(written, "Inbox");
    EXPECT_EQ(inbox.sheets, QStringList({"Inbox", "Outbox"}));
    // Unlike the HTML, number and name are separate columns. The message keeps its CRLF unchanged.
    const std::vector<QStringList> inboxRows{
        {"Date received", "Status", "From (Mobile)", "From (Name)", "Route To", "IMSI", "Message"},
        {"10/06/2014 09:10:05", "OK", "412345678", "Ann", "Local", "525010000000001",
         "Hi, it's me"},
        {"10/06/2014 08:00:00", "ER", "5551234", "UnReg Sender", "ALL", "", "Line one\r\nLine two"},
        {"10/06/2014 07:00:00", "OK", "5559999", "UnReg Sender", "Unknown", "", "x"}};
    EXPECT_EQ(inbox.rows, inboxRows) << "apostrophes and line breaks kept";
    // The Outbox column headed "Originator" holds the same names as "Route From" in the text
    // report.
    const std::vector<QStringList> outboxRows{
        {"Date sent", "Status", "To (Mobile)", "To (Name)", "Originator", "IMSI", "Message"},
        {"10/06/2014 09:01:00", "OK", "+61412345678", "Ann", "Local", "AAA", "Out 1"},
        {"10/06/2014 09:00:00", "OK", "5550000", "UnReg Recipient", "North", "BBB", "Out 2"},
        {"09/06/2014 23:59:59", "ER: " + Refusal, "5550001", "UnReg Recipient", "Unknown", "",
         "Out 3"}};
    EXPECT_EQ(vexa::test::ReadWorkbook(written, "Outbox").rows, outboxRows);
    // Only one file in the folder starts with "report", so no .xls file and no temporary file are
    // left beside the workbook.
    EXPECT_EQ(FilesIn(m_folder.Path()).filter("report"), QStringList{"report.xlsx"});
}

TEST_F(TransactionReportTest, AllAndTodayReportNoParametersAndEmptySearchesReportZero)
{
    // The query parameters and lists from Input() stay set, so leaving out the query blocks must
    // depend on the query type alone.
    for (const quint8 type :
         {quint8(CTransactionQuery::AllRows), quint8(CTransactionQuery::Today)}) {
        ReportInput input = Input();
        input.query.QueryType = type;
        input.incoming.clear();
        input.outgoing.clear();
        // The type number is part of the name, so each pass writes its own file.
        const QString name = QStringLiteral("plain%1.txt").arg(type);
        ASSERT_EQ(Write(ReportType::Text, m_folder.File(name), input).outcome,
                  ReportResult::Written);
        const QByteArray bytes = m_folder.ReadFile(name);
        // The first 2 bytes are the byte-order mark. The remaining bytes divided by 2 give the
        // count of UTF-16 code units.
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        EXPECT_FALSE(text.contains("Query:")) << int(type);
        // The expected line is chosen by type == 0, which assumes AllRows equals 0.
        EXPECT_TRUE(text.contains(type == 0 ? "* Query Type : All Transaction Records\r\n"
                                            : "* Query Type : Today's Transaction Records\r\n"));
        // An empty section is its heading, its underline and a blank line, with no rows between.
        EXPECT_TRUE(text.contains("INBOX\r\n------\r\n\r\nOUTBOX\r\n-------\r\n\r\n"));
        EXPECT_TRUE(text.endsWith("Total Incoming SMS : 0\r\nTotal Outgoing SMS : 0\r\n"));

        const QString html = m_folder.File(QStringLiteral("plain%1.html").arg(type));
        ASSERT_EQ(Write(ReportType::Html, html, input).outcome, ReportResult::Written);
        // The HTML form must drop the query blocks for these types as well.
        EXPECT_FALSE(vexa::test::ReadHtml(html).paragraphs.join(' ').contains("Query:"));
    }
}

// A cancelled report leaves no file and keeps an older one whole; one that cannot be written says
// why.
TEST_F(TransactionReportTest, CancelLeavesNoFileAndAFailureGivesItsReason)
{
    const QString path = m_folder.File("kept.html");
    // The older report sits at the same path the Text and Html writes aim at, so a cancelled write
    // must neither truncate nor replace it.
    m_folder.WriteFile("kept.html", "older report");
    for (const ReportType type : {ReportType::Text, ReportType::Html, ReportType::Excel}) {
        WorkProgress cancelled;
        // The progress is cancelled before the call, so each writer must check it before it leaves
        // any file behind.
        cancelled.Cancel();
        // Excel aims at a new name because its output would get ".xlsx" anyway and never touch
        // kept.html.
        const QString target = type == ReportType::Excel ? m_folder.File("new.xlsx") : path;
        EXPECT_EQ(
            vexa::ui::messaging::WriteTransactionReport(type, target, Input(), cancelled).outcome,
            ReportResult::Cancelled);
    }
    EXPECT_EQ(m_folder.ReadFile("kept.html"), "older report");
    // The pattern would catch any partial report or new file, hidden ones included.
    EXPECT_EQ(FilesIn(m_folder.Path()).filter(QRegularExpression("report|new|kept")),
              QStringList{"kept.html"});

    for (const ReportType type : {ReportType::Text, ReportType::Html, ReportType::Excel}) {
        // The folder "missing" is never created, so every type must fail to open its file and
        // report a non-empty reason.
        const ReportResult failed = Write(type, m_folder.File("missing/report.txt"), Input());
        EXPECT_EQ(failed.outcome, ReportResult::Failed);
        EXPECT_FALSE(failed.error.isEmpty());
    }
}

// A workbook is always written as ".xlsx": a ".xls" name (or another) must not leave the user
// looking for a file that was never written.
TEST_F(TransactionReportTest, DialogNamesTheWorkbookActuallyWritten)
{
    // A ".xls" suffix is replaced by ".xlsx". Any other suffix is kept, and ".xlsx" is appended
    // after it.
    for (const auto &[given, name] :
         {std::pair{"old.xls", "old.xlsx"}, std::pair{"plain.txt", "plain.txt.xlsx"}}) {
        SCOPED_TRACE(given);
        CTransactionReportDlg dialog;
        dialog.SetInput(Input());
        dialog.show();
        // Index 2 is "MS Excel" in the combo order checked in the next test.
        dialog.findChild<QComboBox *>("fileTypeCombo")->setCurrentIndex(2);
        ChooseFile(m_folder.File(given));
        ClickOn(dialog, "browseButton");
        ClickOn(dialog, "generateButton");
        const QString written = m_folder.File(name);
        // The success message names the file actually written, using native separators.
        EXPECT_EQ(m_driver.MessageBoxTexts().last(),
                  "Transaction Report generated successfully!\nThe file was saved as "
                      + QDir::toNativeSeparators(written) + ".");
        EXPECT_EQ(vexa::test::ReadWorkbook(written, "Inbox").sheets,
                  QStringList({"Inbox", "Outbox"}));
        EXPECT_FALSE(QFile::exists(m_folder.File(given)));
    }
}

TEST_F(TransactionReportTest, DialogChoosesTheFileByTypeAndWritesTheTypeChosenAtGenerate)
{
    CTransactionReportDlg dialog;
    dialog.SetInput(Input());
    dialog.show();
    auto *type = dialog.findChild<QComboBox *>("fileTypeCombo");
    // A new dialog starts on HTML.
    EXPECT_EQ(type->currentText(), "HTML");
    QStringList items;
    for (int i = 0; i < type->count(); ++i)
        items << type->itemText(i);
    EXPECT_EQ(items, QStringList({"HTML", "Text Document", "MS Excel"}));
    vexa::test::SavePicture(dialog, "generate-transaction-report.png");

    // Generate with no file name gives a warning and writes nothing.
    ClickOn(dialog, "generateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Please specify a valid file name!"});
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Transaction Report Generation");

    // Each case ties a combo index to the filter and default suffix the file chooser is opened
    // with.
    struct Case
    {
        int type;
        const char *filter;
        const char *suffix;
    };
    for (const Case &c :
         {Case{2, "Excel Files (*.xlsx)", "xlsx"}, Case{1, "Text Documents (*.txt)", "txt"},
          Case{0, "HTML Files (*.html)", "html"}}) {
        type->setCurrentIndex(c.type);
        // The same name is chosen each time, so the filter and suffix can only follow the combo,
        // not the name.
        ChooseFile(m_folder.File("chosen.html"));
        ClickOn(dialog, "browseButton");
        EXPECT_EQ(m_selectedFilter, c.filter);
        EXPECT_EQ(m_defaultSuffix, c.suffix);
    }
    // All four filters are offered whatever type is selected. Only the preselected filter changes.
    EXPECT_EQ(m_fileFilters, QStringList({"HTML Files (*.html)", "Text Documents (*.txt)",
                                          "Excel Files (*.xlsx)", "All Files (*)"}));
    EXPECT_EQ(dialog.findChild<QLineEdit *>("fileNameEdit")->text(), m_folder.File("chosen.html"));

    // The type at Generate decides the form, whatever the name says.
    type->setCurrentIndex(1);
    // Text is selected at Generate, so chosen.html is written as text without being renamed; only
    // Excel gets ".xlsx" added.
    ClickOn(dialog, "generateButton");
    // For a non-Excel report the message does not add "The file was saved as".
    EXPECT_EQ(m_driver.MessageBoxTexts().last(), "Transaction Report generated successfully!");
    EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Information);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The expected bytes are the byte-order mark and then "**" in UTF-16LE, the start of the text
    // report's banner rather than HTML.
    EXPECT_TRUE(m_folder.ReadFile("chosen.html").startsWith("\xFF\xFE*\0*\0"));
}

TEST_F(TransactionReportTest, AReportThatCannotBeWrittenIsAnErrorWithItsReason)
{
    CTransactionReportDlg dialog;
    dialog.SetInput(Input());
    dialog.show();
    // m_fileName is set directly, bypassing Browse, and it points into a folder that does not
    // exist.
    dialog.m_fileName = m_folder.File("missing/report.html"); // a folder that has gone since
    ClickOn(dialog, "generateButton");
    // Exactly one box is expected: the warning and no success message.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    const vexa::test::SeenMessageBox &box = m_driver.MessageBoxes().front();
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    // The message text is a fixed prefix, then the path as given, then ": ", then the reason.
    EXPECT_TRUE(box.text.startsWith("The transaction report could not be written to "
                                    + m_folder.File("missing/report.html") + ": "))
        << box.text.toStdString();
    EXPECT_FALSE(box.text.endsWith(": ")) << "the reason is given";
    EXPECT_TRUE(dialog.isVisible()) << "no success, the dialog stays";
}
