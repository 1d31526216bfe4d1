// Certificates are issued at the desk in a hurry: the form must number each one from the
// counter, carry only the chosen patient's identity number, refuse a document of no kind, and
// print only what was saved. The search must find a patient's documents, list void ones as such
// and never print them; the receipt prompt must find a record only by its exact number.
#include "accountsdeskfixture.h"
#include "ui/shell/vexaview.h"
#include "ui/support/contextmenu.h"
#include "ui/support/pdftext.h"
#include "ui/support/picture.h"
#include "ui/tools/accountsdlg.h"
#include "ui/tools/mcdlg.h"
#include "ui/tools/printreceiptdlg.h"
#include "ui/tools/searchmcdlg.h"
#include "ui/widgets/printjob.h"
#include "ui/widgets/sortlistctrl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

using vexa::test::ChooseFromRowMenu;
using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

class MCDialogsTest : public AccountsDeskTest
{
protected:
    void SetUp() override
    {
        // Two books and two patients with NRICs. The printer writes a PDF into m_dir, so Printed
        // can read back what direct printing produced.
        AccountsDeskTest::SetUp();
        WriteSettings("[LetterHead]\r\nCompanyName=Bright Smile Dental\r\n"
                      "AddrName=1 Orchard Road\r\n");
        StartBooks({"Dr Tan", "Dr Lee"});
        StartPatients({{"Tan Ah Kow", "S1234567A"}, {"Lim Bee Leng", "S7654321B"}});
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_dir.filePath("printed.pdf"));
    }

    // Writes CurInvNum straight into CompanyMC, so the next form is numbered from this value; for
    // example, 7 becomes MC-0007.
    void SetCounter(int value)
    {
        ASSERT_TRUE(vexa::platform::Database::Exec(vexa::platform::Database::MainSource,
                                                   "UPDATE \"CompanyMC\" SET \"CurInvNum\" = ?",
                                                   {value}));
    }
    qint32 Counter()
    {
        QString name;
        qint32 counter = 0;
        // Only the counter is used; the name is discarded.
        Tools().GetCompanyMCInfo(name, counter);
        return counter;
    }
    std::vector<CMCItem> Stored()
    {
        std::vector<CMCItem> items;
        Tools().GetAllMCs(items);
        return items;
    }
    // The reference is the current counter in four digits; a counter of 3 gives "MC-0003". The
    // three Issue calls in the search test are expected to give MC-0001 to MC-0003, so each save
    // moves the counter on.
    CMCItem Issue(const QString &patient, const QString &nric, quint8 type)
    {
        CMCItem item;
        item.ApptBkID = 1;
        item.Type = type;
        item.PatientName = patient;
        item.NRIC = nric;
        item.RefNum = QString::asprintf("MC-%04d", Counter());
        item.Date = item.FromDate = item.ToDate = m_clock.Now();
        EXPECT_EQ(Tools().AddMC(item), 0);
        return item;
    }

    static QComboBox &Combo(QWidget &dialog, const char *name)
    {
        return *dialog.findChild<QComboBox *>(name);
    }
    static QString Text(QWidget &dialog, const char *name)
    {
        return dialog.findChild<QLineEdit *>(name)->text();
    }
    static QStringList Entries(const QComboBox &combo)
    {
        QStringList entries;
        for (int i = 0; i < combo.count(); ++i)
            entries << combo.itemText(i);
        return entries;
    }
    static void Choose(QComboBox &combo, const QString &entry)
    {
        // An exact match is required. A failed ASSERT returns only from this helper, and the test
        // continues with the combo unchanged.
        const int index = combo.findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        // Changing the index is what the dialogs react to; the tests then expect the NRIC field to
        // follow the chosen patient.
        combo.setCurrentIndex(index);
    }
    vexa::test::PdfText Printed() { return vexa::test::ReadPdfText(m_dir.filePath("printed.pdf")); }

    QTemporaryDir m_dir;
    // m_printer is declared before m_direct, so it is constructed before m_direct is built from it
    // and destroyed after it. m_dir, declared first, outlives both.
    QPrinter m_printer{QPrinter::HighResolution};
    vexa::ui::ScopedDirectPrinting m_direct{m_printer};
};

TEST_F(MCDialogsTest, SaveAndPrintStoresAdvancesAndPrints)
{
    // The counter is set to 7 so the form's number shows that it is read rather than fixed.
    SetCounter(7);
    CMCDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Medical Certificate / Time Chit");
    EXPECT_EQ(Text(dialog, "refNumEdit"), "MC-0007");
    // "Default" comes first, then the books, with patients also listed by name.
    EXPECT_EQ(Entries(Combo(dialog, "doctorCombo")), (QStringList{"Default", "Dr Lee", "Dr Tan"}));
    EXPECT_EQ(Combo(dialog, "doctorCombo").currentText(), "Default");
    EXPECT_EQ(Entries(Combo(dialog, "typeCombo")), (QStringList{"MC", "Time Chit"}));
    EXPECT_EQ(Entries(Combo(dialog, "patientCombo")), (QStringList{"Lim Bee Leng", "Tan Ah Kow"}));
    // MC is the starting type: days are editable and times are not.
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("numOfDaysEdit")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLineEdit *>("startTimeEdit")->isEnabled());

    Choose(Combo(dialog, "doctorCombo"), "Dr Lee");
    Choose(Combo(dialog, "patientCombo"), "Tan Ah Kow");
    EXPECT_EQ(Text(dialog, "nricEdit"), "S1234567A");
    TypeInto(dialog, "numOfDaysEdit", "2");
    dialog.findChild<QDateEdit *>("toDateEdit")->setDate(QDate(2026, 3, 13));
    vexa::test::SavePicture(dialog, "mc-dialog.png");
    ClickOn(dialog, "saveAndPrintButton");

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::vector<CMCItem> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].RefNum, "MC-0007");
    EXPECT_EQ(stored[0].ApptBkID, 2); // Dr Lee, the second book added
    EXPECT_EQ(stored[0].PatientName, "Tan Ah Kow");
    EXPECT_EQ(stored[0].NRIC, "S1234567A");
    EXPECT_EQ(stored[0].NumOfDays, 2);
    // The dates carry the time of day the form was opened at.
    EXPECT_EQ(stored[0].ToDate, QDateTime(QDate(2026, 3, 13), QTime(14, 30)));
    // Exactly one number was used up by the save.
    EXPECT_EQ(Counter(), 8);

    ASSERT_EQ(m_direct.Printouts().size(), 1u);
    EXPECT_EQ(m_direct.Printouts()[0].title, "Vexa MC");
    EXPECT_FALSE(m_direct.Printouts()[0].offerPageRange);
    EXPECT_FALSE(m_direct.Printouts()[0].offerPrintToFile);
    const vexa::test::PdfText pdf = Printed();
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    // The NRIC is printed in brackets after the name.
    EXPECT_TRUE(pdf.Find("Medical") && pdf.Find("MC-0007") && pdf.Find("(S1234567A)"));
}

// A name typed that is no contact once kept the previous contact's NRIC, so the certificate
// carried another person's identity number.
TEST_F(MCDialogsTest, ATypedPatientWhoIsNoContactHasNoNric)
{
    CMCDlg dialog;
    dialog.show();
    QComboBox &patient = Combo(dialog, "patientCombo");
    Choose(patient, "Tan Ah Kow");
    EXPECT_EQ(Text(dialog, "nricEdit"), "S1234567A");
    // A typed name that matches no contact clears the NRIC instead of keeping the last one.
    patient.setEditText("Walk-in Patient");
    EXPECT_EQ(Text(dialog, "nricEdit"), "");
    // Time Chit swaps the fields: days off, times on.
    Choose(Combo(dialog, "typeCombo"), "Time Chit");
    EXPECT_FALSE(dialog.findChild<QLineEdit *>("numOfDaysEdit")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("startTimeEdit")->isEnabled());
    TypeInto(dialog, "startTimeEdit", "9am");
    TypeInto(dialog, "endTimeEdit", "11.30am");
    ClickOn(dialog, "saveAndPrintButton");

    const std::vector<CMCItem> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].PatientName, "Walk-in Patient");
    EXPECT_EQ(stored[0].NRIC, "");
    EXPECT_EQ(stored[0].Type, CMCItem::TimeChit);
    EXPECT_EQ(stored[0].NumOfDays, 0);
    // The counter starts at 1 in this test, so the first save takes MC-0001.
    EXPECT_EQ(stored[0].RefNum, "MC-0001");
    const vexa::test::PdfText pdf = Printed();
    EXPECT_TRUE(pdf.Find("Chit") && pdf.Find("11.30am."));
}

// No type chosen once saved Type 255, printed as a time chit and listed as void.
TEST_F(MCDialogsTest, SaveAndPrintRefusesWithoutAType)
{
    CMCDlg dialog;
    dialog.show();
    // Text that is not one of the entries leaves no type chosen.
    Combo(dialog, "typeCombo").setEditText("Letter");
    ClickOn(dialog, "saveAndPrintButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Please select the type: MC or Time Chit.");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(m_direct.Printouts().empty());
    // The refusal comes before a number is used, so the counter stays at 1.
    EXPECT_EQ(Counter(), 1);
}

// The certificate once printed after a failed save: a document on paper that is on no record.
TEST_F(MCDialogsTest, AFailedSavePrintsNothingAndKeepsTheForm)
{
    CMCDlg dialog;
    dialog.show();
    // Applied after show, so the form has already loaded its number and lists before the save is
    // tried.
    BreakTable("MC");
    ClickOn(dialog, "saveAndPrintButton");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(m_direct.Printouts().empty());
    // One notice is recorded, the counter is unchanged, and nothing is printed.
    EXPECT_EQ(m_notices.Texts().size(), 1);
    EXPECT_EQ(Counter(), 1);
}

TEST_F(MCDialogsTest, NoBooksGiveNoDoctorAndStillANumber)
{
    // With no book manager, the doctor list is empty and the saved record carries -1 as its book.
    CResourceHandler::GetInstance()->SetApptBkManager(nullptr);
    CMCDlg dialog;
    dialog.show();
    EXPECT_EQ(Combo(dialog, "doctorCombo").count(), 0);
    EXPECT_EQ(Text(dialog, "refNumEdit"), "MC-0001");
    ClickOn(dialog, "saveAndPrintButton");
    EXPECT_EQ(Stored().at(0).ApptBkID, -1);
}

class SearchMCTest : public MCDialogsTest
{
protected:
    static CSortListCtrl &List(CSearchMCDlg &dialog)
    {
        return *dialog.findChild<CSortListCtrl *>("mcList");
    }
    // Each row as shown: reference, patient and type.
    static QStringList Rows(CSearchMCDlg &dialog)
    {
        // Columns 0, 2 and 3 joined by spaces. Column 2 holds the name with the NRIC in brackets,
        // so an empty NRIC shows as "()".
        QStringList rows;
        QAbstractItemModel *model = List(dialog).model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + ' '
                        + model->index(row, 2).data().toString() + ' '
                        + model->index(row, 3).data().toString();
        return rows;
    }
};

TEST_F(SearchMCTest, SearchRetrieveAllVoidAndPrint)
{
    Issue("Tan Ah Kow", "S1234567A", CMCItem::MedicalCertificate); // MC-0001
    Issue("Lim Bee Leng", "S7654321B", CMCItem::TimeChit);         // MC-0002
    // An upper-case name with no NRIC. The search for "Tan Ah Kow" still lists it, so names match
    // regardless of case.
    Issue("TAN AH KOW", "", CMCItem::TimeChit);                    // MC-0003
    CSearchMCDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Search Medical Certificate");
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("nricEdit")->isReadOnly());

    Choose(Combo(dialog, "patientCombo"), "Tan Ah Kow");
    EXPECT_EQ(Text(dialog, "nricEdit"), "S1234567A");
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(Rows(dialog),
              (QStringList{"MC-0001 Tan Ah Kow (S1234567A) MC", "MC-0003 TAN AH KOW () TimeChit"}));

    ChooseFromRowMenu(List(dialog), 0, "Void MC/Time Chit");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"MC/Time Chit voided successfully!"});
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Void MC/Time Chit");
    // The list keeps what it showed until it is filled again.
    EXPECT_EQ(Rows(dialog).at(0), "MC-0001 Tan Ah Kow (S1234567A) MC");

    ClickOn(dialog, "retrieveAllButton");
    // After the refill, the voided row shows Void where its type was.
    EXPECT_EQ(Rows(dialog), (QStringList{"MC-0001 Tan Ah Kow (S1234567A) Void",
                                         "MC-0002 Lim Bee Leng (S7654321B) TimeChit",
                                         "MC-0003 TAN AH KOW () TimeChit"}));
    const QAbstractItemModel &model = *List(dialog).model();
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), "No. of Days");
    // Column 1 holds date and time, column 5 the date alone, and column 4 the days as text, "0"
    // for a time chit.
    EXPECT_EQ(model.index(0, 1).data().toString(), "March 12, 2026 14:30:00");
    EXPECT_EQ(model.index(0, 5).data().toString(), "March 12, 2026");
    EXPECT_EQ(model.index(1, 4).data().toString(), "0");
    vexa::test::SavePicture(dialog, "search-mc-dialog.png");

    // A void document is not printed; the others are.
    ChooseFromRowMenu(List(dialog), 0, "Print MC/Time Chit");
    EXPECT_TRUE(m_direct.Printouts().empty());
    ChooseFromRowMenu(List(dialog), 1, "Print MC/Time Chit");
    ASSERT_EQ(m_direct.Printouts().size(), 1u);
    EXPECT_EQ(m_direct.Printouts()[0].title, "Vexa MC");
    EXPECT_TRUE(Printed().Find("MC-0002"));

    // A typed name that is no contact searches by the name alone.
    Combo(dialog, "patientCombo").setEditText("lim bee leng");
    EXPECT_EQ(Text(dialog, "nricEdit"), "");
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(Rows(dialog), QStringList{"MC-0002 Lim Bee Leng (S7654321B) TimeChit"});
}

TEST_F(SearchMCTest, DatesSortAsDatesAndDaysAsText)
{
    // Three rows in all: the one Issue adds, plus early with 10 days and late with 9.
    CMCItem early = Issue("A", "", CMCItem::MedicalCertificate);
    early.NumOfDays = 10;
    early.Date = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    early.RefNum = "MC-0100";
    ASSERT_EQ(Tools().AddMC(early), 0);
    CMCItem late = early;
    late.NumOfDays = 9;
    late.Date = QDateTime(QDate(2025, 12, 30), QTime(9, 0));
    late.RefNum = "MC-0200";
    ASSERT_EQ(Tools().AddMC(late), 0);
    CSearchMCDlg dialog;
    dialog.show();
    ClickOn(dialog, "retrieveAllButton");
    CSortListCtrl &list = List(dialog);
    list.OnColumnClick(1); // descending: "March ..." after "January ..." as text, not as dates
    EXPECT_EQ(list.model()->index(2, 0).data().toString(), "MC-0200");
    list.OnColumnClick(4); // ascending as text: "1" < "10" < "9"
    QStringList days;
    for (int row = 0; row < 3; ++row)
        days << list.model()->index(row, 4).data().toString();
    EXPECT_EQ(days, (QStringList{"1", "10", "9"}));
}

TEST_F(MCDialogsTest, TheAccountsDeskOpensBothCertificateWindows)
{
    CAccountsDlg desk;
    desk.show();
    // Each flag is set only if its dialog actually opened from its button on the desk.
    bool form = false, search = false;
    m_driver.OnNextDialog<CMCDlg>([&](CMCDlg &dialog) {
        form = true;
        dialog.reject();
    });
    ClickOn(desk, "printMCButton");
    m_driver.OnNextDialog<CSearchMCDlg>([&](CSearchMCDlg &dialog) {
        search = true;
        dialog.reject();
    });
    ClickOn(desk, "searchMCButton");
    EXPECT_TRUE(form);
    EXPECT_TRUE(search);
    vexa::test::SavePicture(desk, "accounts-desk-with-reports.png");
}

class PrintReceiptTest : public MCDialogsTest
{
protected:
    void SetUp() override
    {
        MCDialogsTest::SetUp();
        AddTypesAndPayments();
        // Both records belong to the same patient. After the void, only INV00000042 is accepted by
        // the prompt, which the find test relies on.
        Tools().SetDefaultAccountTypes({1, 2, 3});
        for (const char *ref : {"INV00000042", "INV00000043"}) {
            CAccountsItem record;
            record.ApptBookID = 0; // the desk lists the first book's records
            record.ReferenceNum = ref;
            record.CustomerName = "Tan Ah Kow";
            record.DateTime = m_clock.Now();
            record.PaymentType = 1;
            record.items = {{0, "Consult", 1, 100.0}};
            ASSERT_EQ(Tools().AddAccount(record), 0);
            m_ids.push_back(record.AccountsID);
        }
        ASSERT_EQ(Tools().VoidAccount(2), 0); // the second record's item
    }
    // Types the number and presses OK: the AccountsID found, or 0 when the prompt refused.
    qint32 Find(const QString &typed)
    {
        CPrintReceiptDlg dialog;
        dialog.show();
        TypeInto(dialog, "referenceEdit", typed);
        ClickOn(dialog, "okButton");
        // A refusal leaves the prompt open and unaccepted, and Find reports it as 0.
        if (dialog.result() != QDialog::Accepted) {
            EXPECT_TRUE(dialog.isVisible()) << "stays open for another try";
            return 0;
        }
        // The number is kept as typed, in the user's own case.
        EXPECT_EQ(dialog.ReferenceNumber(), typed);
        return dialog.AccountsID();
    }
    std::vector<qint32> m_ids;
};

TEST_F(PrintReceiptTest, FindsTheRecordByItsWholeNumberInAnyCase)
{
    EXPECT_EQ(Find("inv00000042"), m_ids[0]);
    EXPECT_EQ(m_driver.MessageBoxes().size(), 0u);
    // Leading or trailing spaces, the voided record and an empty entry are all refused, while
    // "inv00000042" above was accepted. The match ignores case but not spaces.
    for (const char *refused : {" INV00000042", "INV00000042 ", "INV00000043", ""}) {
        EXPECT_EQ(Find(refused), 0) << refused;
        ASSERT_FALSE(m_driver.MessageBoxes().empty());
        EXPECT_EQ(m_driver.MessageBoxes().back().text, "Invalid reference number!");
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error");
        EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Warning);
    }
}

TEST_F(PrintReceiptTest, FileMenuPrintsTheReceiptOnTheViewsPrinter)
{
    CVexaView view(CResourceHandler::Standalone, {});
    QMenuBar bar;
    view.BuildMenus(bar, {});
    auto *printing = bar.findChild<QMenu *>("menuPrinting");
    ASSERT_TRUE(printing);
    EXPECT_EQ(printing->title(), "Printing ...");
    QAction *receipt = nullptr;
    for (QAction *action : printing->actions())
        if (action->text() == "Print Receipt")
            receipt = action;
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->text(), "Print Receipt");

    m_driver.OnNextDialog<CPrintReceiptDlg>([](CPrintReceiptDlg &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Print Receipt");
        vexa::test::SavePicture(dialog, "print-receipt-dialog.png");
        TypeInto(dialog, "referenceEdit", "INV00000042");
        ClickOn(dialog, "okButton");
    });
    receipt->trigger();
    // Accepting the prompt prints through direct printing under the title "Vexa Receipts".
    ASSERT_EQ(m_direct.Printouts().size(), 1u);
    EXPECT_EQ(m_direct.Printouts()[0].title, "Vexa Receipts");
    const vexa::test::PdfText pdf = Printed();
    EXPECT_TRUE(pdf.Find("INV00000042") && pdf.Find("$100.00"));

    // Rejecting the prompt leaves the printout count at one.
    m_driver.OnNextDialog<CPrintReceiptDlg>([](CPrintReceiptDlg &dialog) { dialog.reject(); });
    receipt->trigger();
    EXPECT_EQ(m_direct.Printouts().size(), 1u) << "Cancel prints nothing";
}

TEST_F(PrintReceiptTest, TheDesksRowMenuPrintsTheWholeRecord)
{
    CAccountsDlg desk;
    desk.show();
    auto &list = *desk.findChild<CSortListCtrl *>("accountsList");
    // Both records of book 0 are listed, the voided one included, and row 0 is INV00000042.
    ASSERT_EQ(list.model()->rowCount(), 2);
    ChooseFromRowMenu(list, 0, "Print Receipt");
    ASSERT_EQ(m_direct.Printouts().size(), 1u);
    EXPECT_EQ(m_direct.Printouts()[0].title, "Vexa Receipts");
    EXPECT_TRUE(Printed().Find("INV00000042"));
}

} // namespace
