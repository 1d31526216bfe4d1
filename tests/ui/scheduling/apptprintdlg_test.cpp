// The appointment book is printed from the File menu: the dialog must refuse an unusable choice
// with the first failing check, and the command must print every appointment of each ticked book
// (two books may share a name) and no other, page after page.
#include "apptuifixture.h"

#include "ui/scheduling/printapptbkdlg.h"
#include "ui/shell/vexaview.h"
#include "ui/support/pdftext.h"
#include "ui/support/picture.h"
#include "ui/widgets/checkcombobox.h"
#include "ui/widgets/printjob.h"

#include <QDateEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTemporaryDir>

using vexa::test::ClickOn;
using vexa::test::Find;

namespace {

// Adds nothing to ApptUiTest, whose real appointment book manager runs with its worker stopped, so
// AddBook and AddAppt store straight into it.
class ApptPrintTest : public vexa::test::ApptUiTest
{
};

TEST_F(ApptPrintTest, TheDialogChecksDatesThenPrioritiesThenBooks)
{
    const int tan = AddBook("Dr Tan");
    CPrintApptBkDlg dialog;
    dialog.show();
    auto *books = Find<CCheckComboBox>(dialog, "bookCombo");
    auto *priorities = Find<CCheckComboBox>(dialog, "priorityCombo");
    // Two entries: the book just added and the one the manager already holds.
    EXPECT_EQ(books->count(), 2);
    EXPECT_EQ(priorities->count(), 4);
    // Only the start date moves, so the untouched end date lies before it and the date check fails
    // first, although a book is ticked and no priority is.
    Find<QDateEdit>(dialog, "startDateEdit")->setDate(QDate(2026, 6, 13));
    books->SetCheck(books->findText("Dr Tan"), true);
    ClickOn(dialog, "printButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "End Date should not be earlier than Start Date!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error");
    Find<QDateEdit>(dialog, "endDateEdit")->setDate(QDate(2026, 6, 13)); // the same day passes
    // With equal dates the priority check now fails while Dr Tan is still ticked, so priorities
    // are checked before books.
    ClickOn(dialog, "printButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please select at least one priority level!");
    books->SetCheck(books->findText("Dr Tan"), false);
    // Ticked out of order, 3 before 1, so the end of the test can show that Priorities() follows
    // the list and not the ticking.
    priorities->SetCheck(3, true);
    priorities->SetCheck(1, true);
    ClickOn(dialog, "printButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please select at least one Appointment Book!");
    // A refused choice leaves the dialog open.
    EXPECT_TRUE(dialog.isVisible());
    books->SetCheck(books->findText("Dr Tan"), true);
    vexa::test::SavePicture(dialog, "print-appointment-book.png");
    ClickOn(dialog, "printButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Priorities(), std::vector<int>({1, 3})) << "in list order";
    EXPECT_EQ(dialog.BookIDs(), std::vector<int>({tan}));
}

TEST_F(ApptPrintTest, TheMenuCommandPrintsEveryTickedBookEvenOfOneName)
{
    // Two books of one name: findText would only reach the first, so the dialog callback ticks
    // books by comparing every item's text.
    const int first = AddBook("Dr Tan");
    const int second = AddBook("Dr Tan");
    const QDate july(2026, 7, 1);
    // Eight priority-0 appointments a day for seven days: i / 8 picks the day and 9 + i % 8 the
    // hour, so i = 10 is Patient10 on 2 July from 11:15 to 11:45.
    for (int i = 0; i < 56; ++i)
        AddAppt(first, july.addDays(i / 8), QString::asprintf("%.2d:15", 9 + i % 8),
                QString::asprintf("%.2d:45", 9 + i % 8), QString::asprintf("Patient%.2d", i),
                "Checkup", 0);
    // Same book and day but priority 2, which stays unticked, so it must not print.
    AddAppt(first, july, "08:00", "08:30", "Urgent", "Other priority", 2);
    AddAppt(second, july, "08:00", "08:30", "Second", "Same name", 0);
    // Book 0 is listed as Default, not Dr Tan, so the loop unticks it.
    AddAppt(0, july, "08:00", "08:30", "Elsewhere", "Default book", 0);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("book.pdf"));
    // The print command writes to this PDF printer, and direct records each printout with its page
    // count.
    vexa::ui::ScopedDirectPrinting direct(printer);
    CVexaView view(CResourceHandler::Standalone, {});
    QMenuBar bar;
    view.BuildMenus(bar, {});
    QAction *command = view.findChild<QAction *>("actionPrintApptBook");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), "Print Appointment Book");
    EXPECT_TRUE(bar.findChild<QMenu *>("menuPrinting")->actions().contains(command));

    // The handler is queued before trigger, since the dialog opens inside that call and is driven
    // only by this callback.
    m_driver.OnNextDialog<CPrintApptBkDlg>([&](CPrintApptBkDlg &dialog) {
        Find<QDateEdit>(dialog, "startDateEdit")->setDate(july);
        // A 30-day range covers all seven days of appointments.
        Find<QDateEdit>(dialog, "endDateEdit")->setDate(july.addDays(30));
        auto *books = Find<CCheckComboBox>(dialog, "bookCombo");
        for (int i = 0; i < books->count(); ++i)
            books->SetCheck(i, books->itemText(i) == "Dr Tan");
        Find<CCheckComboBox>(dialog, "priorityCombo")->SetCheck(0, true);
        ClickOn(dialog, "printButton");
    });
    command->trigger();
    ASSERT_EQ(direct.Printouts().size(), 1u);
    // Page 1 holds Patient00 to Patient54, Patient55 is on page 2, and the other Dr Tan book's
    // appointment is on page 3.
    EXPECT_EQ(direct.Printouts().front().pageCount, 3);
    const vexa::test::PdfText pdf = vexa::test::ReadPdfText(dir.filePath("book.pdf"));
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    ASSERT_EQ(pdf.pages.size(), 3u);
    for (const char *word :
         {"Appointment", "Tan", "Date", "Start", "End", "Subject", "Patient00", "Patient54"})
        EXPECT_TRUE(pdf.Find(word, 0)) << word;
    EXPECT_TRUE(pdf.Find("Patient55", 1));
    EXPECT_TRUE(pdf.Find("2", 1) && pdf.Find("Page", 1)) << "-- Page 2 --";
    EXPECT_TRUE(pdf.Find("Second", 2)) << "the second book of the same name prints too";
    // Neither the priority-2 appointment nor the one in book 0 is printed.
    EXPECT_FALSE(pdf.Find("Urgent"));
    EXPECT_FALSE(pdf.Find("Elsewhere"));
}

} // namespace
