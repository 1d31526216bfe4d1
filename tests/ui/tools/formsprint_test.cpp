// What a patient takes home is the paper, not the drawing calls: a receipt and a certificate
// printed to PDF must put each text at its place in 600ths of an inch from the page's corner,
// whatever the printer's resolution.
#include "accountsdeskfixture.h"
#include "ui/support/pdftext.h"
#include "ui/tools/toolsprintouts.h"

#include <QPrinter>
#include <QTemporaryDir>

namespace {

constexpr double PointsPerUnit = 72.0 / 600;

class FormsPrintTest : public AccountsDeskTest
{
protected:
    void SetUp() override
    {
        AccountsDeskTest::SetUp();
        WriteSettings("[LetterHead]\r\nCompanyName=Bright Smile Dental\r\n"
                      "AddrName=1 Orchard Road\r\n[Accounts]\r\nTaxStatus=1\r\nNumOfTax=1\r\n"
                      "[AccountTax]\r\nTaxName1=GST\r\nTaxPercent1=7\r\n");
        Tools().LoadTaxes();
        AddTypesAndPayments();
    }

    // Prints on a PDF printer of the resolution with no margins and reads the words back.
    vexa::test::PdfText Print(const vexa::ui::Printout &printout, int dpi)
    {
        const QString path
            = m_dir.filePath(QStringLiteral("%1-%2.pdf").arg(printout.title).arg(dpi));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(dpi);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setFullPage(true);
        EXPECT_EQ(printer.resolution(), dpi);
        vexa::platform::SilentProgress progress;
        EXPECT_EQ(vexa::ui::PrintOn(printer, printout, progress), vexa::ui::PrintResult::Printed);
        return vexa::test::ReadPdfText(path);
    }

    QTemporaryDir m_dir;
};

struct Placed
{
    const char *word;
    int x, y; // where the text that starts with the word was drawn, in 600ths of an inch
};

void ExpectPlaced(const vexa::test::PdfText &pdf, const std::vector<Placed> &places)
{
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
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

} // namespace
