// What a patient takes home is the paper, not the drawing calls: a receipt, a certificate and
// the dispensing labels printed to PDF must put each text at its place in 600ths of an inch from
// the page's corner, whatever the printer's resolution; labels that do not fit on a page go on
// the next one rather than over each other.
#include "accountsdeskfixture.h"
#include "ui/support/pdftext.h"
#include "ui/tools/toolsprintouts.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <tuple>

namespace {

// PDF positions are in points, 72 per inch, and form positions in 600ths of an inch, so one unit
// is 0.12 pt. For example, x 600 is 72 pt, one inch from the left edge.
constexpr double PointsPerUnit = 72.0 / 600;

class FormsPrintTest : public AccountsDeskTest
{
protected:
    void SetUp() override
    {
        AccountsDeskTest::SetUp();
        // A letterhead and a single 7% tax named GST. LoadTaxes must follow so that the receipt
        // below is built with that tax.
        WriteSettings("[LetterHead]\r\nCompanyName=Bright Smile Dental\r\n"
                      "AddrName=1 Orchard Road\r\n[Accounts]\r\nTaxStatus=1\r\nNumOfTax=1\r\n"
                      "[AccountTax]\r\nTaxName1=GST\r\nTaxPercent1=7\r\n");
        Tools().LoadTaxes();
        AddTypesAndPayments();
    }

    // Prints on a PDF printer of the resolution with no margins and reads the words back.
    vexa::test::PdfText Print(const vexa::ui::Printout &printout, int dpi)
    {
        // The title and dpi go into the name, so the 300 and 1200 dpi prints of one printout do
        // not overwrite each other.
        const QString path
            = m_dir.filePath(QStringLiteral("%1-%2.pdf").arg(printout.title).arg(dpi));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(dpi);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // No margins and full-page mode make the paper's corner the origin that the expected
        // places are measured from.
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setFullPage(true);
        // Confirms the printer accepted the resolution. Otherwise both runs of a test would print
        // at the same dpi.
        EXPECT_EQ(printer.resolution(), dpi);
        vexa::platform::SilentProgress progress;
        // The file is read only after PrintOn reports Printed.
        EXPECT_EQ(vexa::ui::PrintOn(printer, printout, progress), vexa::ui::PrintResult::Printed);
        return vexa::test::ReadPdfText(path);
    }

    QTemporaryDir m_dir;
};

// A word to look for and the expected left and top of its box, in form units.
struct Placed
{
    const char *word;
    int x, y; // where the text that starts with the word was drawn, in 600ths of an inch
};

void ExpectPlaced(const vexa::test::PdfText &pdf, const std::vector<Placed> &places)
{
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    // ExpectPlaced is only for one-page printouts. Find's result must be non-null before its box
    // is read.
    ASSERT_EQ(pdf.pages.size(), 1u);
    for (const Placed &p : places) {
        SCOPED_TRACE(p.word);
        const vexa::test::PdfWord *word = pdf.Find(p.word);
        ASSERT_TRUE(word);
        // Within a point or two: the glyphs' side bearings and the face's own ascent.
        EXPECT_NEAR(word->box.left(), p.x * PointsPerUnit, 1.5);
        EXPECT_NEAR(word->box.top(), p.y * PointsPerUnit, 2);
    }
}

TEST_F(FormsPrintTest, AReceiptLandsAtItsPlacesAt300And1200Dpi)
{
    CAccountsItem record;
    record.ApptBookID = -1;
    record.CustomerName = "Tan Ah Kow";
    record.DateTime = QDateTime(QDate(2013, 3, 5), QTime(10, 15));
    record.PaymentType = 1;
    record.ReferenceNum = "INV00000042";
    record.items = {{0, "Consult", 1, 100.0}};
    ASSERT_EQ(Tools().AddAccount(record), 0);
    // Two resolutions four times apart. The same unit positions must hold at both, so no place may
    // depend on device pixels.
    for (const int dpi : {300, 1200}) {
        SCOPED_TRACE(dpi);
        const vexa::test::PdfText pdf = Print(vexa::ui::ReceiptPrintout(record.AccountsID), dpi);
        // x0 100, y0 0; no book, so the items follow the payment type at once.
        ExpectPlaced(pdf, {{"Bright", 600, 100},
                           {"1", 350, 380},
                           {"Official", 100, 0},
                           {"Invoice", 100, 300},
                           {"Date", 2100, 300},
                           {"Consultation", 100, 720},
                           {"Consult", 250, 830},
                           {"$100.00", 2600, 830},
                           {"GST", 100, 1090},
                           {"$7.00", 2600, 1090},
                           {"Total", 100, 1230},
                           {"$107.00", 2600, 1230}});
        ASSERT_TRUE(pdf.Find("Receipt") && pdf.Find("Amount"));
        // Heights are cell heights: "Official Receipt" is 120 units of Arial.
        EXPECT_NEAR(pdf.Find("Official")->box.height(), 120 * PointsPerUnit, 1.5);
    }
}

TEST_F(FormsPrintTest, ACertificateLandsAtItsPlacesAt300And1200Dpi)
{
    CMCItem item;
    item.PatientName = "Tan Ah Kow";
    item.NRIC = "S1234567A";
    item.RefNum = "MC-0007";
    item.Date = item.FromDate = item.ToDate = QDateTime(QDate(2026, 3, 12), QTime(14, 30));
    for (const int dpi : {300, 1200}) {
        SCOPED_TRACE(dpi);
        ExpectPlaced(Print(vexa::ui::MCPrintout(item), dpi), {{"Bright", 600, 100},
                                                              {"1", 550, 380},
                                                              {"Medical", 1100, 0},
                                                              {"Reference", 100, 300},
                                                              {"This", 100, 550},
                                                              {"Tan", 900, 550},
                                                              {"Signature", 1900, 1820}});
    }
}

class LabelsPrintTest : public FormsPrintTest
{
protected:
    // The description is added first so the item has a MedicationID to refer to. Dosage, frequency
    // and expiry are fixed, while quantity and timing vary because the label tests depend on them.
    CMedicationItemEntity Item(const QString &name, const QString &quantity, const QString &timing)
    {
        CMedDescEntity entry{0, CMedDescEntity::Medication, name};
        EXPECT_EQ(Tools().GetMedicationManager().AddMedicationDesc(entry), 0);
        CMedicationItemEntity item;
        item.MedicationItemID = entry.MedicationID;
        item.Quantity = quantity;
        item.Dosage = "2";
        item.Freq = "3";
        item.Timing = timing;
        item.ExpiryDate = "Dec-2024";
        return item;
    }
    static CMedicationEntity Record(std::vector<CMedicationItemEntity> items)
    {
        CMedicationEntity record;
        // A time of day is set so the label test can show that only the date is printed.
        record.Date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
        record.PatientName = "Tan Ah Kow";
        record.items = std::move(items);
        return record;
    }
    // Every word with the text, in the order printed: by page, then top to bottom, left first.
    static std::vector<vexa::test::PdfWord> All(const vexa::test::PdfText &pdf, const QString &text)
    {
        std::vector<vexa::test::PdfWord> found;
        for (const auto &word : pdf.words)
            if (word.text == text)
                found.push_back(word);
        // Sorts by page, then top rounded to whole points, then left. Words on one printed line
        // that differ by a fraction of a point still order left to right.
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
            return std::tuple(a.page, qRound(a.box.top()), a.box.left())
                   < std::tuple(b.page, qRound(b.box.top()), b.box.left());
        });
        return found;
    }
    // The same tolerances as ExpectPlaced, for a single word found by All.
    static void ExpectAt(const vexa::test::PdfWord &word, int x, int y)
    {
        SCOPED_TRACE(word.text.toStdString());
        EXPECT_NEAR(word.box.left(), x * PointsPerUnit, 1.5);
        EXPECT_NEAR(word.box.top(), y * PointsPerUnit, 2);
    }
};

TEST_F(LabelsPrintTest, ThreeLabelsLandAtTheirPlaces)
{
    const CMedicationEntity record = Record(
        {Item("Panadol", "10", "Morning"), Item("Amoxil", "", ""), Item("Brufen", "20", "")});
    const vexa::ui::Printout printout = vexa::ui::MedicationLabelsPrintout(record);
    EXPECT_EQ(printout.title, "Vexa Medical Label");
    EXPECT_EQ(printout.pageCount, 1);
    const vexa::test::PdfText pdf = Print(printout, 300);
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    ASSERT_EQ(pdf.pages.size(), 1u);

    // Label origins are (0,100), (1750,100) and (0,1400): two across, with rows 1300 units apart.
    const auto company = All(pdf, "Bright");
    ASSERT_EQ(company.size(), 3u);
    ExpectAt(company[0], 0, 100);
    ExpectAt(company[1], 1750, 100);
    ExpectAt(company[2], 0, 1400);
    // 85 units is 10.2 pt.
    EXPECT_NEAR(company[0].box.height(), 85 * PointsPerUnit, 1.5) << "the heading's height";

    // The timing line only where there is a timing; the lines below it follow it down.
    const auto morning = All(pdf, "Morning");
    ASSERT_EQ(morning.size(), 1u);
    // Only the first label has a timing, at y 700. Its "Use" line moves down to 765 while the
    // second label's stays at 700, so the sorted useBy[0] is the second label. The brackets show
    // the same 65-unit shift: 820 against 885.
    ExpectAt(morning[0], 0, 100 + 600);
    const auto useBy = All(pdf, "Use");
    ASSERT_EQ(useBy.size(), 3u);
    ExpectAt(useBy[0], 1750, 100 + 600);
    ExpectAt(useBy[1], 0, 100 + 665);
    ExpectAt(useBy[2], 0, 1400 + 600);
    const auto ticks = All(pdf, "[");
    // Nine brackets, three on each of the three labels.
    ASSERT_EQ(ticks.size(), 9u);
    ExpectAt(ticks[0], 1750, 100 + 720);
    ExpectAt(ticks[2], 0, 100 + 785);
    const auto medicine = All(pdf, "Medicine:");
    ASSERT_EQ(medicine.size(), 3u);
    ExpectAt(medicine[0], 0, 100 + 370);
    ExpectAt(medicine[1], 1750, 100 + 370);
    EXPECT_NEAR(All(pdf, "Tablets")[0].box.top(), (100 + 470) * PointsPerUnit, 2);

    // No brackets without a quantity.
    EXPECT_EQ(All(pdf, "(10)").size(), 1u);
    EXPECT_EQ(All(pdf, "(20)").size(), 1u);
    // Words on the second label's Medicine line (same top within 1 pt, right of 1700 units, i.e.
    // 204 pt) belong to the item without a quantity, so none may hold a bracket.
    for (const auto &word : pdf.words)
        if (qAbs(word.box.top() - medicine[1].box.top()) < 1
            && word.box.left() > 1700 * PointsPerUnit)
            EXPECT_FALSE(word.text.contains('(')) << word.text.toStdString();

    // The date, not the time of day, on every label.
    EXPECT_EQ(All(pdf, "05/03/2024").size(), 3u);
    EXPECT_TRUE(All(pdf, "14:30").empty());
    EXPECT_EQ(All(pdf, "Ah").size(), 3u) << "the patient's name on every label";
}

TEST_F(LabelsPrintTest, ASeventhLabelStartsTheNextPage)
{
    std::vector<CMedicationItemEntity> items;
    // Seven items, each with quantity 1 and no timing. Six fit on a page in three rows of two, so
    // pageCount is 2.
    for (int i = 1; i <= 7; ++i)
        items.push_back(Item(QStringLiteral("Drug%1").arg(i), "1", ""));
    const vexa::ui::Printout printout = vexa::ui::MedicationLabelsPrintout(Record(items));
    EXPECT_EQ(printout.pageCount, 2);
    const vexa::test::PdfText pdf = Print(printout, 300);
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    ASSERT_EQ(pdf.pages.size(), 2u);
    const auto company = All(pdf, "Bright");
    ASSERT_EQ(company.size(), 7u);
    // Columns 0 and 1750, rows 100, 1400 and 2700, each row 1300 units below the last.
    const int places[6][2]
        = {{0, 100}, {1750, 100}, {0, 1400}, {1750, 1400}, {0, 2700}, {1750, 2700}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(company[i].page, 0);
        ExpectAt(company[i], places[i][0], places[i][1]);
    }
    EXPECT_EQ(company[6].page, 1);
    // The seventh label starts again at the first place, on page index 1.
    ExpectAt(company[6], 0, 100);
    ASSERT_TRUE(pdf.Find("Drug7"));
    EXPECT_EQ(pdf.Find("Drug7")->page, 1);
}

TEST_F(LabelsPrintTest, ARecordWithoutItemsPrintsAnEmptyPage)
{
    // Even with no items there is one page, and not a single word on it, not even the letterhead.
    const vexa::test::PdfText pdf = Print(vexa::ui::MedicationLabelsPrintout(Record({})), 300);
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    EXPECT_EQ(pdf.pages.size(), 1u);
    EXPECT_TRUE(pdf.words.empty());
}

} // namespace
