// A label is printed on a sheet of pre-cut labels: the dialog must offer only the types the
// layout prints and only positions the sheet has, and the text must land on paper where the
// label is, the right-hand label at the offset the settings give, on any printer.
#include "addrbkuifixture.h"
#include "core/resourcehandler.h"
#include "ui/addressbook/printlabeldlg.h"
#include "ui/shell/vexaview.h"
#include "ui/support/pdftext.h"
#include "ui/support/picture.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/printjob.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>

using vexa::ui::FindControl;

namespace {

// Fixture built on the address-book UI test base; its helpers read the dialog's combo boxes and
// read the message boxes that m_driver records.
class LabelPrintTest : public vexa::test::AddrBkUiTest
{
protected:
    // Collects every entry of the type combo in its order, so one comparison checks both which
    // label types are offered and their order.
    QStringList Types(const CPrintLabelDlg &dialog)
    {
        QStringList types;
        for (int i = 0; i < dialog.TypeCombo()->count(); ++i)
            types << dialog.TypeCombo()->itemText(i);
        return types;
    }
    // Selects by the shown text; findText gives -1 for an absent name, and index -1 leaves the
    // combo with no current item, so a misspelt name leaves no contact chosen instead of failing
    // here.
    void ChooseContact(CPrintLabelDlg &dialog, const QString &name)
    {
        dialog.ContactCombo()->setCurrentIndex(dialog.ContactCombo()->findText(name));
    }
    // Accepts the dialog and returns the text of a message box only if accept() added one; an
    // empty string means nothing was refused. Comparing the count before and after keeps a box
    // from an earlier case from being read as this call's answer.
    QString Refusal(CPrintLabelDlg &dialog)
    {
        const size_t before = m_driver.MessageBoxes().size();
        dialog.accept();
        return m_driver.MessageBoxes().size() > before ? m_driver.MessageBoxes().back().text
                                                       : QString();
    }
};

} // namespace

TEST_F(LabelPrintTest, TheDialogOffersTheLayoutsTypesAndRefusesRowsTheSheetLacks)
{
    StartEngine(1);
    Add("Zed");
    // Ann is added after Zed but appears at index 0, which shows that the combo sorts by name and
    // not by the order contacts were added.
    const long ann = Add("Ann");
    CPrintLabelDlg dialog;
    dialog.show();
    EXPECT_EQ(Types(dialog),
              QStringList({"Label No. 1035", "Label No. 1012", "Label No. 1029 (Full)"}));
    EXPECT_EQ(dialog.ContactCombo()->itemText(0), "Ann") << "sorted";
    // No contact is chosen yet, so accept() is refused with the contact message.
    EXPECT_EQ(Refusal(dialog), "Please select a valid contact!");
    ChooseContact(dialog, "Ann");
    auto *row1035 = qobject_cast<QLineEdit *>(FindControl(&dialog, CPrintLabelDlg::Row1035Edit));
    auto *row1012 = qobject_cast<QLineEdit *>(FindControl(&dialog, CPrintLabelDlg::Row1012Edit));
    // The two row boxes are looked up by control id; both exist from the start, but only the one
    // for the current type is visible.
    ASSERT_TRUE(row1035 && row1012);
    EXPECT_TRUE(row1035->isVisible());
    EXPECT_FALSE(row1012->isVisible());
    // Each case is a type index and a row text the sheet lacks: 1035 sheets take rows 1 to 4, 1012
    // sheets rows 1 to 10, and an empty box is refused the same way as an out-of-range row.
    const struct
    {
        int type;
        QLineEdit *edit;
        const char *row;
        const char *message;
    } cases[] = {
        {0, row1035, "0", "Please select a row number between 1 to 4!"},
        {0, row1035, "5", "Please select a row number between 1 to 4!"},
        {0, row1035, "", "Please select a row number between 1 to 4!"},
        {1, row1012, "11", "Please select a row number between 1 to 10!"},
        {1, row1012, "", "Please select a row number between 1 to 10!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // Changing the type index switches which row box is shown, so from the fourth case on the
        // text goes into the 1012 box.
        dialog.TypeCombo()->setCurrentIndex(c.type);
        c.edit->setText(c.row);
        EXPECT_EQ(Refusal(dialog), c.message);
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Label position selection Error");
    }
    EXPECT_FALSE(row1035->isVisible()) << "the 1012 row box replaced it";
    // 10 is the last row the 1012 sheet accepts, one below the refused 11.
    row1012->setText("10");
    vexa::test::SavePicture(dialog, "print-label.png");
    EXPECT_EQ(Refusal(dialog), "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Type index 1 (the 1012 entry) comes back as LabelType 1 and the typed row as Position 10,
    // together with Ann's UserID.
    EXPECT_EQ(std::tuple(dialog.UserID, dialog.LabelType, dialog.Position), std::tuple(ann, 1, 10));
}

TEST_F(LabelPrintTest, TheGeneralLayoutOffersTheSimpleLabelAndRightGivesOne)
{
    Add("Ann");
    CPrintLabelDlg dialog;
    dialog.show();
    EXPECT_EQ(Types(dialog), QStringList{"Label No. 1029 (Simple)"});
    auto *left = qobject_cast<QRadioButton *>(FindControl(&dialog, CPrintLabelDlg::LeftRadio));
    auto *right = qobject_cast<QRadioButton *>(FindControl(&dialog, CPrintLabelDlg::RightRadio));
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->isChecked() && left->isVisible() && right->isVisible());
    ChooseContact(dialog, "Ann");
    right->setChecked(true);
    EXPECT_EQ(Refusal(dialog), "");
    // The simple label is stored as LabelType 2, and choosing the Right radio gives Position 1.
    EXPECT_EQ(std::pair(dialog.LabelType, dialog.Position), std::pair(2, 1));
}

TEST_F(LabelPrintTest, TheFileMenuPrintsTheLabelWhereTheSheetHasIt)
{
    // The key is written before StartEngine, so the started engine reads 1200 as the right-hand
    // label's horizontal offset.
    SetAddressBookKey("Label1029XPos", "1200");
    StartEngine();
    // ContactInfoInt[0] = 1 is the same field that the search dialog shows as Female; on this
    // label it produces the title "Ms".
    const long ann = Add("Ann Tan", "+6591234567", [](CUser &c) {
        c.ContactInfoInt[0] = 1;
        c.ContactInfoStr[8] = "12 Orchard Road";
    });
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("label.pdf"));
    // The PDF printer is handed to this guard, and each print job is counted in Printouts() while
    // the guard exists, so the test can read back where the text landed.
    vexa::ui::ScopedDirectPrinting direct(printer);
    CVexaView view(CResourceHandler::Standalone, {});
    QMenuBar bar;
    view.BuildMenus(bar, {});
    // The label command is the first action of the printing menu; value(0) returns null if the
    // menu is empty, and the next assertion catches that.
    QAction *printLabel = bar.findChild<QMenu *>("menuPrinting")->actions().value(0);
    ASSERT_TRUE(printLabel);
    EXPECT_EQ(printLabel->text(), "Print Label");
    for (const char *command : {"actionImportAddressBook", "actionExportAddressBook",
                                "actionExportDNC", "actionImportDNC"})
        EXPECT_TRUE(bar.findChild<QMenu *>("menuFile")
                        ->actions()
                        .contains(view.findChild<QAction *>(command)))
            << command;
    EXPECT_TRUE(bar.findChild<QMenu *>("menuTools")
                    ->actions()
                    .contains(view.findChild<QAction *>("actionTransferDB")));
    EXPECT_TRUE(view.findChild<QAction *>("actionTransferDB")->isEnabled());

    // The handler runs when the next CPrintLabelDlg opens. It picks the first contact, chooses the
    // right-hand label and accepts, so trigger() below gets through the dialog without a user.
    m_driver.OnNextDialog<CPrintLabelDlg>([&](CPrintLabelDlg &dialog) {
        dialog.ContactCombo()->setCurrentIndex(0);
        qobject_cast<QRadioButton *>(FindControl(&dialog, CPrintLabelDlg::RightRadio))
            ->setChecked(true);
        dialog.accept();
    });
    printLabel->trigger();
    ASSERT_EQ(direct.Printouts().size(), 1u);
    const vexa::test::PdfText pdf = vexa::test::ReadPdfText(dir.filePath("label.pdf"));
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    ASSERT_EQ(pdf.pages.size(), 1u);
    const vexa::test::PdfWord *title = pdf.Find("Ms");
    const vexa::test::PdfWord *name = pdf.Find("Tan");
    const vexa::test::PdfWord *street = pdf.Find("Orchard");
    ASSERT_TRUE(title && name && street);
    // Word boxes read from the PDF are in points, so positions are measured from the top-left of
    // the printable area in points.
    const QPointF origin = printer.pageLayout().paintRect(QPageLayout::Point).topLeft();
    // Settings units are 1/600 inch and a point is 1/72 inch, so one unit is 0.12 point; for
    // example 1200 units × 0.12 = 144 points, two inches right of the origin.
    const double pointsPerUnit = 72.0 / 600.0;
    EXPECT_NEAR(title->box.left(), origin.x() + 1200 * pointsPerUnit, 1.5)
        << "the right-hand label starts at Label1029XPos / 600 inch";
    EXPECT_LT(title->box.left(), name->box.left()) << "\"Ms \" and then the name";
    // The title line is expected 200 units, that is 24 points, below the top of the printable
    // area.
    EXPECT_NEAR(title->box.top(), origin.y() + 200 * pointsPerUnit, 4.0);
    // The line step is 120 units, that is 14.4 points.
    EXPECT_NEAR(street->box.top() - title->box.top(), 120 * pointsPerUnit, 1.5)
        << "the address on the next line";

    // The next label starts again from no contact: cancelling prints nothing.
    m_driver.OnNextDialog<CPrintLabelDlg>([](CPrintLabelDlg &dialog) { dialog.reject(); });
    printLabel->trigger();
    // The count stays at one because the rejected dialog added no printout.
    EXPECT_EQ(direct.Printouts().size(), 1u);
    (void)ann;
}
