// The appointment book as it comes out of the printer: the engine's pages drawn through the print
// layer into a PDF and read back, so each text is checked where it lands on paper, on A4 and on
// Letter.
#include "core/resourcehandler.h"
#include "scheduling/apptbkmanager.h"
#include "support/tempdatafolder.h"
#include "ui/support/pdftext.h"
#include "ui/widgets/printjob.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using vexa::platform::IPrintCanvas;

// A canvas coordinate times this gives PDF points, as a PDF point is 1/72 inch.
constexpr double PointsPerUnit = 72.0 / IPrintCanvas::UnitsPerInch;

TEST(ApptBookPrint, TwoPagesReadBackFromPdfWithTitleHeadsRowsAndPageMarkInPlace)
{
    // Keeps all data the manager writes in a folder of its own for this test.
    vexa::test::TempDataFolder folder;
    {
        // Start must return 0; the adds and the printing below run after Stop.
        CApptBkManager appts;
        ASSERT_EQ(appts.Start(), 0);
        appts.Stop();
        // 56 appointments of the default book fill a page of 55 and a second page of one.
        for (int i = 0; i < 56; ++i) {
            CApptItem appt;
            // Names are padded to two digits: Patient00 to Patient55.
            appt.ApptName = QString("Patient%1").arg(i, 2, 10, QChar('0'));
            appt.Subject = "Checkup";
            appt.ApptYr = 2026;
            appt.ApptMonth = 7;
            // i / 8 spreads the 56 rows over 1 to 7 July and i % 8 over 09:15 to 16:15; row 55 is
            // 7 July 16:15, the only row on the second page.
            appt.ApptDay = quint8(1 + i / 8);
            appt.StartHour = quint8(9 + i % 8);
            appt.StartMinute = 15;
            appt.EndHour = quint8(9 + i % 8);
            appt.EndMinute = 45;
            ASSERT_EQ(appts.AddAppointment(appt), 0);
        }
        std::vector<CPrintApptBkItem> pages;
        // The prepared page list must hold exactly two pages for 1 to 31 July in book 0.
        ASSERT_EQ(
            appts.PrepareApptBookPrint(QDate(2026, 7, 1), QDate(2026, 7, 31), {0}, {0}, pages), 2);

        for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
            SCOPED_TRACE(QPageSize(paper).name().toStdString());
            QTemporaryDir dir;
            const QString path = dir.filePath("appointments.pdf");
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(paper));
            vexa::ui::Printout printout;
            printout.title = "Appointment Book";
            printout.pageCount = int(pages.size());
            // The printout draws the prepared pages through whatever canvas the print layer gives
            // it.
            printout.draw = [&](IPrintCanvas &canvas) { appts.PrintApptBookPages(canvas, pages); };
            vexa::platform::SilentProgress progress;
            ASSERT_EQ(vexa::ui::PrintOn(printer, printout, progress),
                      vexa::ui::PrintResult::Printed);

            const vexa::test::PdfText pdf = vexa::test::ReadPdfText(path);
            ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
            ASSERT_EQ(pdf.pages.size(), 2u);
            // Canvas position (x, y) lands at the printable area's top-left plus x and y times
            // PointsPerUnit.
            const QPointF origin = printer.pageLayout().paintRect(QPageLayout::Point).topLeft();
            const auto at = [&](int x, int y) {
                return origin + QPointF(x * PointsPerUnit, y * PointsPerUnit);
            };
            const struct
            {
                const char *word;
                int page;
                int x, y;
            } placed[] = {
                {"Appointment", 0, 100, 0},  {"Default", 0, 0, 0},
                {"Date", 0, 100, 120},       {"Start", 0, 600, 120},
                {"End", 0, 1100, 120},       {"Appt", 0, 1600, 120},
                {"Subject", 0, 2200, 120},   {"01/07/2026", 0, 100, 220},
                {"09:15", 0, 600, 220},      {"09:45", 0, 1100, 220},
                {"Patient00", 0, 1600, 220}, {"Patient54", 0, 1600, 220 + 54 * 100},
                {"Appointment", 1, 100, 0},  {"Patient55", 1, 1600, 220},
                {"--", 1, 2100, 6200},
            };
            for (const auto &p : placed) {
                SCOPED_TRACE(p.word);
                const vexa::test::PdfWord *word = pdf.Find(p.word, p.page);
                ASSERT_TRUE(word);
                // Entries with x 0 are checked only for their top; the others also for their left
                // edge, to within 1.5 points.
                if (p.x)
                    EXPECT_NEAR(word->box.left(), at(p.x, p.y).x(), 1.5);
                EXPECT_NEAR(word->box.top(), at(p.x, p.y).y(), 2);
            }
            // Everything lies on the paper, the page mark included.
            for (const vexa::test::PdfWord &word : pdf.words)
                EXPECT_LT(word.box.bottom(), pdf.pages[size_t(word.page)].height())
                    << word.text.toStdString();

            // Read line by line, left to right: title, heads, the row, the page mark.
            std::vector<vexa::test::PdfWord> onSecond;
            // Rounding the top puts words of one line together even when their tops differ by a
            // fraction of a point; within a line the left edge sets the order.
            for (const vexa::test::PdfWord &word : pdf.words)
                if (word.page == 1)
                    onSecond.push_back(word);
            std::stable_sort(onSecond.begin(), onSecond.end(), [](const auto &a, const auto &b) {
                return std::make_pair(qRound(a.box.top()), a.box.left())
                       < std::make_pair(qRound(b.box.top()), b.box.left());
            });
            QStringList second;
            for (const vexa::test::PdfWord &word : onSecond)
                second << word.text;
            EXPECT_EQ(second.join(' ').toStdString(),
                      "Appointment Book Name: Default Date Start Time End Time "
                      "Appt Name Subject 07/07/2026 16:15 16:45 Patient55 "
                      "Checkup -- Page 2 --");
        }
    }
    // Called once the manager's scope has closed.
    CResourceHandler::Release();
}

} // namespace
