// Every printout of the program (labels, cards, appointment books, receipts, certificates) goes
// through this layer. A text drawn at a place in logical units must land at that place on paper
// whatever the paper, in the face the printout names, and Cancel between pages must stop the job.
#include "platform/recordingprintcanvas.h"
#include "ui/support/modaldriver.h"
#include "ui/support/pdftext.h"
#include "ui/support/picture.h"
#include "ui/widgets/printjob.h"

#include <QAction>
#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vexa::platform::IPrintCanvas;
using vexa::platform::PrintAlign;
using vexa::platform::PrintFont;
using vexa::platform::RecordingPrintCanvas;
using vexa::test::PdfText;

namespace {

constexpr double PointsPerUnit = 72.0 / IPrintCanvas::UnitsPerInch;
constexpr double MarginInches = 0.5;
constexpr double MarginPoints = MarginInches * 72;

PrintFont Font(const char *face, int height, int weight = 400, bool italic = false)
{
    PrintFont font;
    font.face = QString::fromLatin1(face);
    font.height = height;
    font.weight = weight;
    font.italic = italic;
    return font;
}

// A two-page printout laid out for a page of the given size, as an engine records it.
RecordingPrintCanvas TwoPages(QSize page)
{
    RecordingPrintCanvas canvas(page);
    canvas.SetFont(Font("Arial", 200));
    canvas.DrawText(0, 0, "Alpha");
    canvas.DrawText(page.width() / 2, 1200, "Centred", PrintAlign::Center);
    canvas.DrawText(page.width(), 2400, "Righted", PrintAlign::Right);
    canvas.DrawLine(0, 3000, page.width(), 3000, 6);
    canvas.DrawRect(600, 3600, 1200, 600, 3);
    canvas.NewPage();
    canvas.SetFont(Font("Times New Roman", 300, 700));
    canvas.SetTextColor(0x1F3F7F);
    canvas.DrawText(600, 600, "Omega");
    canvas.SetFont(Font("Monotype Corsiva", 300));
    canvas.DrawText(600, 1800, "Certificate");
    return canvas;
}

void PdfPrinter(QPrinter &printer, const QString &path, QPageSize::PageSizeId paper)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(paper));
    printer.setPageMargins(QMarginsF(MarginInches, MarginInches, MarginInches, MarginInches),
                           QPageLayout::Inch);
}

// Lets the job go on until the given page is finished, then says the user pressed Cancel.
class CancelAfter : public vexa::platform::SilentProgress
{
public:
    explicit CancelAfter(int page) : m_page(page) {}
    void SetPos(int pos) override { m_pos = pos; }
    bool Cancelled() const override { return m_pos >= m_page; }
    int m_pos = 0;

private:
    int m_page;
};

} // namespace

TEST(PrintLayer, ARecordedTwoPagePrintoutReadsBackFromPdfWithEachTextAtItsPlace)
{
    struct Paper
    {
        const char *name;
        QPageSize::PageSizeId id;
        QSizeF points;
    };
    for (const Paper &paper :
         {Paper{"A4", QPageSize::A4, {595, 842}}, Paper{"Letter", QPageSize::Letter, {612, 792}}}) {
        SCOPED_TRACE(paper.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("printout.pdf");
        QPrinter printer(QPrinter::HighResolution);
        PdfPrinter(printer, path, paper.id);

        QSize page;
        vexa::ui::Printout printout;
        printout.title = "Two pages";
        printout.pageCount = 2;
        printout.draw = [&](IPrintCanvas &canvas) {
            page = canvas.PageSize();
            TwoPages(page).PlayBack(canvas);
        };
        vexa::platform::SilentProgress progress;
        ASSERT_EQ(vexa::ui::PrintOn(printer, printout, progress), vexa::ui::PrintResult::Printed);
        // The printable area: the paper less half an inch all round, in 600ths of an inch.
        EXPECT_NEAR(page.width(), (paper.points.width() / 72 - 1) * 600, 2);
        EXPECT_NEAR(page.height(), (paper.points.height() / 72 - 1) * 600, 2);

        const PdfText pdf = vexa::test::ReadPdfText(path);
        ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
        ASSERT_EQ(pdf.pages.size(), 2u);
        EXPECT_NEAR(pdf.pages[0].width(), paper.points.width(), 1);
        EXPECT_NEAR(pdf.pages[0].height(), paper.points.height(), 1);

        const auto x = [](double units) { return MarginPoints + units * PointsPerUnit; };
        struct Placed
        {
            const char *text;
            int page;
            double left, centre, right, top; // NaN where the text is not placed by that edge
        };
        const double none = std::nan("");
        const std::vector<Placed> placed{
            {"Alpha", 0, x(0), none, none, x(0)},
            {"Centred", 0, none, x(page.width() / 2), none, x(1200)},
            {"Righted", 0, none, none, x(page.width()), x(2400)},
            {"Omega", 1, x(600), none, none, x(600)},
            {"Certificate", 1, x(600), none, none, x(1800)},
        };
        for (const Placed &p : placed) {
            SCOPED_TRACE(p.text);
            const vexa::test::PdfWord *word = pdf.Find(p.text, p.page);
            ASSERT_TRUE(word);
            // Within a point: glyph side bearings and the font's own ascent are all that differ.
            if (!std::isnan(p.left))
                EXPECT_NEAR(word->box.left(), p.left, 1.5);
            if (!std::isnan(p.centre))
                EXPECT_NEAR(word->box.center().x(), p.centre, 1.5);
            if (!std::isnan(p.right))
                EXPECT_NEAR(word->box.right(), p.right, 1.5);
            EXPECT_NEAR(word->box.top(), p.top, 2);
        }
        // Font heights are cell heights: 200 units of Arial is a third of an inch from the top
        // of its ascent to the bottom of its descent.
        const vexa::test::PdfWord *alpha = pdf.Find("Alpha", 0);
        EXPECT_NEAR(alpha->box.height(), 200 * PointsPerUnit, 1.5);

        // The faces the printouts name come out in their metric-compatible stand-ins.
        const QString fonts = vexa::test::PdfFontNames(path).join(' ');
        EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
        EXPECT_TRUE(fonts.contains("LiberationSerif-Bold")) << fonts.toStdString();
        EXPECT_TRUE(fonts.contains("Z003")) << fonts.toStdString();
    }
}

TEST(PrintLayer, CancelBetweenPagesStopsTheJob)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, dir.filePath("cancelled.pdf"), QPageSize::A4);
    int pagesDrawn = 0;
    vexa::ui::Printout printout;
    printout.pageCount = 3;
    printout.draw = [&](IPrintCanvas &canvas) {
        for (int page = 1; page <= 3; ++page) {
            canvas.DrawText(0, 0, QString("Page %1").arg(page));
            ++pagesDrawn;
            if (page < 3 && !canvas.NewPage())
                return;
        }
    };
    CancelAfter progress(1);
    EXPECT_EQ(vexa::ui::PrintOn(printer, printout, progress), vexa::ui::PrintResult::Cancelled);
    EXPECT_EQ(pagesDrawn, 1);

    CancelAfter never(99);
    pagesDrawn = 0;
    EXPECT_EQ(vexa::ui::PrintOn(printer, printout, never), vexa::ui::PrintResult::Printed);
    EXPECT_EQ(pagesDrawn, 3);
    EXPECT_EQ(never.m_pos, 3);
}

// The one print command shows the pages first; printing from the preview goes through the print
// dialog and draws the printout once more, on the printer the user chose.
TEST(PrintLayer, ThePreviewShowsThePagesAndPrintsThroughThePrintDialog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    vexa::ui::Printout printout;
    printout.title = "Appointment Book";
    printout.pageCount = 2;
    printout.draw = [](IPrintCanvas &canvas) { TwoPages(canvas.PageSize()).PlayBack(canvas); };

    vexa::test::ModalDriver driver;
    int previewPages = 0;
    driver.OnNextDialog<QPrintPreviewDialog>([&](QPrintPreviewDialog &preview) {
        EXPECT_EQ(preview.windowTitle(), "Appointment Book");
        auto *pages = preview.findChild<QPrintPreviewWidget *>();
        ASSERT_TRUE(pages);
        previewPages = pages->pageCount();
        preview.resize(900, 700);
        vexa::test::SavePicture(preview, "print-preview.png");
        preview.printer()->setOutputFormat(QPrinter::PdfFormat);
        preview.printer()->setOutputFileName(path);
        QAction *print = nullptr;
        for (QAction *action : preview.findChildren<QAction *>())
            if (action->text().remove('&') == "Print")
                print = action;
        ASSERT_TRUE(print);
        print->trigger();
    });
    driver.OnNextDialog<QDialog>([](QDialog &printDialog) {
        EXPECT_TRUE(printDialog.inherits("QPrintDialog"));
        printDialog.accept();
    });
    EXPECT_TRUE(vexa::ui::PreviewAndPrint(nullptr, printout));
    EXPECT_EQ(previewPages, 2);
    const PdfText pdf = vexa::test::ReadPdfText(path);
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    EXPECT_EQ(pdf.pages.size(), 2u);
    EXPECT_TRUE(pdf.Find("Omega", 1));
}

// A one-page form (a receipt, a certificate) offers no page range, no selection and no printing
// to a file; the job carries the form's document name; closing either window prints nothing.
TEST(PrintLayer, TheFormsPrintDialogOffersOnlyThePrinterAndClosingPrintsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("receipt.pdf");
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, path, QPageSize::A4);
    int drawn = 0;
    vexa::ui::Printout printout;
    printout.title = "Vexa Receipts";
    printout.pageCount = 1;
    printout.offerPageRange = false;
    printout.offerSelection = false;
    printout.offerPrintToFile = false;
    printout.draw = [&](IPrintCanvas &canvas) {
        ++drawn;
        canvas.DrawText(0, 0, "Official Receipt");
    };

    vexa::test::ModalDriver driver;
    driver.OnNextDialog<QPrintPreviewDialog>([&](QPrintPreviewDialog &preview) {
        EXPECT_EQ(preview.windowTitle(), "Vexa Receipts");
        EXPECT_EQ(preview.printer(), &printer); // the printer as the caller set it up
        EXPECT_EQ(preview.printer()->docName(), "Vexa Receipts");
        for (QAction *action : preview.findChildren<QAction *>())
            if (action->text().remove('&') == "Print")
                action->trigger(); // runs the print dialog, which the user closes
        EXPECT_TRUE(preview.isVisible()) << "back in the preview";
        preview.reject();
    });
    driver.OnNextDialog<QDialog>([](QDialog &dialog) {
        ASSERT_TRUE(dialog.inherits("QPrintDialog"));
        auto &print = static_cast<QPrintDialog &>(dialog);
        EXPECT_FALSE(print.testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_FALSE(print.testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_FALSE(print.testOption(QAbstractPrintDialog::PrintToFile));
        dialog.reject();
    });
    EXPECT_FALSE(vexa::ui::PreviewAndPrint(nullptr, printout, &printer));
    EXPECT_EQ(driver.PendingActions(), 0);

    driver.OnNextDialog<QPrintPreviewDialog>(
        [](QPrintPreviewDialog &preview) { preview.reject(); });
    EXPECT_FALSE(vexa::ui::PreviewAndPrint(nullptr, printout, &printer));
    EXPECT_FALSE(QFile::exists(path)) << "the preview draws on screen only";
    EXPECT_GT(drawn, 0);
}

// Window tests print without windows: the printout goes straight to their PDF printer.
TEST(PrintLayer, DirectPrintingForTestsPrintsWithoutWindows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("direct.pdf");
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, path, QPageSize::A4);
    vexa::ui::Printout printout;
    printout.title = "Vexa MC";
    printout.draw = [](IPrintCanvas &canvas) { canvas.DrawText(600, 600, "Certificate"); };
    {
        vexa::ui::ScopedDirectPrinting direct(printer);
        EXPECT_TRUE(vexa::ui::PreviewAndPrint(nullptr, printout));
        ASSERT_EQ(direct.Printouts().size(), 1u);
        EXPECT_EQ(direct.Printouts()[0].title, "Vexa MC");
    }
    EXPECT_EQ(printer.docName(), "Vexa MC");
    const PdfText pdf = vexa::test::ReadPdfText(path);
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    EXPECT_TRUE(pdf.Find("Certificate", 0));
    EXPECT_EQ(vexa::ui::ScopedDirectPrinting::Current(), nullptr);
}
