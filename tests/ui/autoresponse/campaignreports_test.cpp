// A campaign report is the record of a vote once the campaign is over: it must hold every vote
// as stored (apostrophes and markup included, markup shown as text), count them right, open in
// the programs people read it with (a text editor, a browser, a spreadsheet), carry its chart
// beside it, leave nothing behind in the program's working directory, and never claim success
// for a report that was not written.
#include "arsuifixture.h"
#include "core/debianpython.h"
#include "ui/autoresponse/campaignreports.h"
#include "ui/autoresponse/selectwinnerdlg.h"
#include "ui/autoresponse/smsvoteresultdlg.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/sortlistctrl.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using vexa::test::ClickOn;

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so a missing report fails by comparison
    // rather than by crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Golden(const char *name)
{
    // Golden files are read as UTF-8 from the source tree named by VEXA_UI_TEST_DIR, so they
    // compare as QStrings with reports decoded from UTF-16.
    return QString::fromUtf8(
        ReadBytes(QStringLiteral(VEXA_UI_TEST_DIR "/autoresponse/golden/") + name));
}

// A UTF-16LE text file with its byte-order mark and CR LF line ends, as LF text.
QString ReadReport(const QString &path)
{
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16LE with its byte-order mark";
    // The byte-order mark is skipped and the rest halved into UTF-16 units. For 10 bytes that is
    // (10 - 2) / 2 = 4 units; an odd trailing byte is ignored.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.data() + 2),
                                            (bytes.size() - 2) / 2);
    // The CR LF ending is checked before the replacement below, which would remove it.
    EXPECT_TRUE(text.endsWith("\r\n"));
    QString lines = text;
    return lines.replace("\r\n", "\n");
}

// Converts a JSON array to strings. A non-string element becomes an empty string, and a value that
// is not an array gives an empty list.
QStringList Strings(const QJsonValue &array)
{
    QStringList strings;
    for (const QJsonValue &each : array.toArray())
        strings << each.toString();
    return strings;
}

class CampaignReportsTest : public vexa::test::ArsUiTest
{
public:
    void SetUp() override
    {
        ArsUiTest::SetUp();
        // The returned ID is kept so that Open can point the dialog at this campaign's votes.
        m_campaign = AddCampaign("Best Dish", {"LAKSA", "SATAY", "ROJAK"});
        // The three votes give two valid LAKSA votes and one invalid SATAY vote. One message holds
        // an apostrophe and one a newline, both of which every report must keep.
        AddVote(m_campaign, "LAKSA", "+6591000001", true, "laksa please",
                QDateTime(QDate(2026, 12, 1), QTime(9, 5, 7)));
        AddVote(m_campaign, "SATAY", "+6591000002", false, "satay, it's the best",
                QDateTime(QDate(2026, 12, 2), QTime(18, 45)));
        AddVote(m_campaign, "LAKSA", "+6591000003", true, "two\nlines",
                QDateTime(QDate(2026, 12, 3), QTime(7, 8, 9)));
        // A working directory of this test's own: other test programs run in parallel from the
        // shared one and may write beside it.
        m_previousDirectory = QDir::currentPath();
        // The previous directory is saved before the switch so that TearDown can return to it. If
        // the switch fails, setup stops here.
        ASSERT_TRUE(QDir::setCurrent(m_workingDirectory.path()));
    }
    void TearDown() override
    {
        // Any entry left in the private working directory fails the test, hidden files included.
        EXPECT_TRUE(QDir::current().isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << "nothing lands in the working directory";
        // Restored after the check; m_workingDirectory itself is removed when the fixture is
        // destroyed.
        QDir::setCurrent(m_previousDirectory);
    }
    void Open(CSMSVoteResultDlg &dialog)
    {
        // Only the ID, name and description are given; the votes are read from the store for
        // m_campaign.
        dialog.SetCampaignID(m_campaign);
        dialog.SetCampaignName("Best Dish");
        dialog.SetDescription("Which dish is best?");
        dialog.show();
    }
    // Saves through the button, the file chosen as the user chooses it.
    void Save(CSMSVoteResultDlg &dialog, const char *button, const QString &path)
    {
        ChooseFile(path);
        ClickOn(dialog, button);
        // The file dialog must have been a save dialog, not an open dialog.
        EXPECT_EQ(m_fileMode, QFileDialog::AcceptSave);
    }
    void ExpectSuccess(size_t boxes)
    {
        // The box count is checked as well as the last box, so an extra warning shown before the
        // success box also fails.
        ASSERT_EQ(m_driver.MessageBoxes().size(), boxes);
        const vexa::test::SeenMessageBox &box = m_driver.MessageBoxes().back();
        EXPECT_EQ(box.text, "Campaign Report generated successfully!");
        EXPECT_EQ(box.caption, "Campaign Report Generation");
        EXPECT_EQ(box.icon, QMessageBox::Information);
    }

    long m_campaign = 0;
    // Reports go here, apart from the working directory, so TearDown's emptiness check sees only
    // stray files.
    QTemporaryDir m_dir;
    QTemporaryDir m_workingDirectory;
    QString m_previousDirectory;
};

} // namespace

TEST_F(CampaignReportsTest, TextReportEqualsItsGoldenFile)
{
    CSMSVoteResultDlg dialog;
    Open(dialog);
    // The file is chosen as "result" with no extension, yet it is read back from result.txt, so
    // the extension comes from the text filter.
    Save(dialog, "textButton", m_dir.filePath("result"));
    EXPECT_EQ(m_fileFilters.value(0), "Text Document Files (*.txt)");
    ExpectSuccess(1);
    EXPECT_EQ(ReadReport(m_dir.filePath("result.txt")), Golden("campaignreport.txt"));
}

TEST_F(CampaignReportsTest, WinnerReportEqualsItsGoldenFileWithWinnersByPosition)
{
    const QStringList lines = CSelectWinnerDlg::ReportLines(
        "Best Dish", clock.Now(), {{2, "+6591000001"}, {1, "+6591000003"}});
    EXPECT_EQ(lines.join('\n') + '\n', Golden("winnerreport.txt"));

    // The window writes its own winners so, after a draw, whatever the user sorted.
    CSelectWinnerDlg winners;
    // Three entries with one voter twice, from which two winners are drawn.
    winners.SetParticipants({"+6591000001", "+6591000003", "+6591000001"});
    winners.SetCampaignName("Best Dish");
    winners.show();
    winners.findChild<QLineEdit *>("winnerCountEdit")->setText("2");
    ClickOn(winners, "pickButton");
    // Sorting column 1 after the draw reorders the list. The saved file must equal ReportLines
    // over Winners() read back afterwards, so the file follows the window's current order.
    winners.WinnerList()->OnColumnClick(1);
    ChooseFile(m_dir.filePath("winners.txt"));
    ClickOn(winners, "saveButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().back(), "Winner Selection Report generated successfully!");
    EXPECT_EQ(ReadReport(m_dir.filePath("winners.txt")),
              CSelectWinnerDlg::ReportLines("Best Dish", clock.Now(), winners.Winners()).join('\n')
                  + '\n');

    CSelectWinnerDlg none;
    none.show();
    ChooseFile(m_dir.filePath("none.txt"));
    ClickOn(none, "saveButton");
    // With no name and no participants the report still holds nine lines, each ending in a
    // newline.
    EXPECT_EQ(ReadReport(m_dir.filePath("none.txt")).count('\n'), 9) << "lines 1 to 9 only";
}

TEST_F(CampaignReportsTest, SpreadsheetProgramsReadTheSheetWithItsTotalsBelowTheVotes)
{
    CSMSVoteResultDlg dialog;
    Open(dialog);
    Save(dialog, "excelButton", m_dir.filePath("result"));
    EXPECT_EQ(m_fileFilters.value(0), "Excel Files (*.xlsx)");
    ExpectSuccess(1);
    // openpyxl in a Debian Python reads the workbook, so the sheet is checked the way a
    // spreadsheet program sees it.
    const QJsonObject json = vexa::test::RunDebianPythonJson(R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
# A carriage return is stored escaped, as Office Open XML has it; this openpyxl leaves it so.
rows = [["" if v is None else str(v).replace("_x000D_", "\r") for v in row]
        for row in book["Sheet1"].iter_rows(values_only=True)]
print(json.dumps({"sheets": book.sheetnames, "rows": rows}))
)",
                                                             {m_dir.filePath("result.xlsx")});
    EXPECT_EQ(Strings(json["sheets"]), QStringList{"Sheet1"});
    const QJsonArray rows = json["rows"].toArray();
    // With N = 3 votes: the header is row 0, the votes are rows 1 to 3, rows 4 and 5 are empty,
    // and the totals are rows 6 and 7, which are rows N+4 and N+5 when counted from 1.
    ASSERT_EQ(rows.size(), 8) << "header, 3 votes, 2 empty rows, 2 totals: rows N+4 and N+5";
    EXPECT_EQ(Strings(rows[0]), (QStringList{"Option Name", "Voter", "Received Date",
                                             "Received Time", "Validity", "Message"}));
    // The date is day/month/year and the time keeps its seconds, each in its own column.
    EXPECT_EQ(Strings(rows[1]), (QStringList{"LAKSA", "+6591000001", "01/12/2026", "09:05:07",
                                             "Valid", "laksa please"}));
    EXPECT_EQ(Strings(rows[2]).value(5), "satay, it's the best") << "the apostrophe stays";
    EXPECT_EQ(Strings(rows[2]).value(4), "Invalid");
    EXPECT_EQ(Strings(rows[3]).value(5), "two\nlines");
    // The totals keep a CR LF inside the cell. The script turns the stored _x000D_ escape back
    // into \r so the ending can be compared.
    EXPECT_EQ(Strings(rows[6]).value(0), "Total valid votes : 2\r\n");
    EXPECT_EQ(Strings(rows[7]).value(0), "Total invalid votes : 1\r\n");
}

TEST_F(CampaignReportsTest, BrowsersReadThePageWithItsChartBesideItAndMarkupAsText)
{
    // One vote carries markup and an ampersand. The other is a second LAKSA vote from the first
    // voter, which must count once.
    AddVote(m_campaign, "ROJAK", "+6591000004", true, "<script>alert('x')</script> & more",
            QDateTime(QDate(2026, 12, 4), QTime(8, 0)));
    AddVote(m_campaign, "LAKSA", "+6591000001", true, "again",
            QDateTime(QDate(2026, 12, 5), QTime(8, 0)));
    CSMSVoteResultDlg dialog;
    Open(dialog);
    dialog.SummaryList()->OnColumnClick(1); // by count, highest first
    const QString page = m_dir.filePath("vote result.html");
    Save(dialog, "htmlButton", page);
    EXPECT_EQ(m_fileFilters.value(0), "HTML Files (*.html)");
    ExpectSuccess(1);
    // The chart takes the page's base name with .jpg, spaces included, and sits in the page's
    // folder. It is recognised by its JPEG opening bytes.
    EXPECT_TRUE(ReadBytes(m_dir.filePath("vote result.jpg")).startsWith("\xFF\xD8\xFF"))
        << "the chart as a JPEG picture beside the page";
    // html5lib parses the page as a browser would, so unescaped markup in a vote would appear as a
    // script element.
    const QJsonObject json = vexa::test::RunDebianPythonJson(R"(
import json, sys, html5lib
with open(sys.argv[1], "rb") as f:
    doc = html5lib.parse(f.read(), namespaceHTMLElements=False)
def text(e): return "".join(e.itertext())
tables = doc.findall(".//table")
print(json.dumps({
    "title": doc.find(".//title").text,
    "paragraphs": [text(p) for p in doc.find(".//body").findall("p")],
    "scripts": len(doc.findall(".//script")),
    "picture": [img.get("src") for img in tables[0].findall(".//img")],
    "summary": [text(td) for td in tables[0].findall(".//td")],
    "rows": [[text(td) for td in tr.findall("td")] for tr in tables[1].findall(".//tr")],
}))
)",
                                                             {page});
    EXPECT_EQ(json["title"].toString(), "Vexa SMS Campaign Result");
    EXPECT_EQ(Strings(json["paragraphs"]),
              (QStringList{"Vexa SMS Campaign Result", "Generation Date: 12/12/2026 09:30:15",
                           "Campaign Name : Best Dish", "Rules: Ignore duplicated votes",
                           "Detailed Information"}));
    EXPECT_EQ(json["scripts"].toInt(), 0) << "a vote's markup is text, never a script";
    EXPECT_EQ(Strings(json["picture"]), QStringList{"vote result.jpg"});
    const QStringList summary = Strings(json["summary"]);
    ASSERT_EQ(summary.size(), 3);
    EXPECT_EQ(summary[1], "Campaign Description: Which dish is best?");
    // The total is 3: LAKSA 2 from two voters with the repeat dropped, ROJAK 1, and SATAY 0
    // because its only vote is invalid. itertext runs the cell's text together with no separators.
    EXPECT_EQ(summary[2], "Vote Count (Total: 3) :LAKSA - 2ROJAK - 1SATAY - 0")
        << "valid votes once per voter, in the summary's order as shown";
    const QJsonArray rows = json["rows"].toArray();
    // The header plus five votes makes six rows; the repeated vote is still listed.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(Strings(rows[0]),
              (QStringList{"Option Name", "Voter", "Received", "Validity", "Message"}));
    EXPECT_EQ(Strings(rows[2]), (QStringList{"SATAY", "+6591000002", "02/12/2026 18:45", "Invalid",
                                             "satay, it's the best"}));
    // The parsed text equals the raw markup, so the page wrote it escaped.
    EXPECT_EQ(Strings(rows[4]).value(4), "<script>alert('x')</script> & more");

    // Saved again under the same name, both the page and its picture are replaced.
    dialog.findChild<QCheckBox *>("ignoreDuplicatesCheck")->click();
    m_driver.AnswerMessageBox("already exists", QMessageBox::Yes);
    Save(dialog, "htmlButton", page);
    EXPECT_TRUE(m_driver.MessageBoxTexts().value(1).contains("already exists"));
    // Three boxes by now: the first success, the overwrite question and the second success.
    ExpectSuccess(3);
    // The page is UTF-16 and is decoded without skipping a mark; a leading U+FEFF does not affect
    // contains.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t *>(ReadBytes(page).constData()),
                                   ReadBytes(page).size() / 2)
                    .contains("Rules: Allow duplicated votes"));
}

TEST_F(CampaignReportsTest, AReportThatCannotBeWrittenSaysSoAndCancelSaysNothing)
{
    CSMSVoteResultDlg dialog;
    Open(dialog);
    // Cancelling must show no box and write nothing.
    CancelFileDialog();
    ClickOn(dialog, "textButton");
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());

    // A folder that is not there: each report tells why and claims nothing.
    const char *buttons[] = {"textButton", "htmlButton", "excelButton"};
    // Each format is saved into a folder that does not exist. Each must show exactly one warning,
    // under the success caption, with a text that is neither empty nor the success text.
    for (const char *button : buttons) {
        SCOPED_TRACE(button);
        const size_t before = m_driver.MessageBoxes().size();
        Save(dialog, button, m_dir.filePath("missing-folder/result"));
        ASSERT_EQ(m_driver.MessageBoxes().size(), before + 1);
        EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Warning);
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Campaign Report Generation");
        EXPECT_NE(m_driver.MessageBoxes().back().text, "Campaign Report generated successfully!");
        EXPECT_FALSE(m_driver.MessageBoxes().back().text.isEmpty());
    }
    // No partial report or chart is left in m_dir.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}
