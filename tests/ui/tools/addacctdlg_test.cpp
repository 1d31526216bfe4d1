// The record dialog is where takings are typed in. A record must be stored as the user saw it:
// complete lines in their order, amounts exactly as typed (a typo refused, not read as part of a
// number), the date to the minute, and an item whose type was deleted since must not vanish when
// the record is changed. Success is said only when the engine stored the record, and a failed
// save keeps the dialog open with what was typed.
#include "accountsdeskfixture.h"
#include "ui/support/picture.h"
#include "ui/tools/accountsrules.h"
#include "ui/tools/addacctdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimeEdit>

using vexa::platform::Database;
using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

// Fixture for the record dialog tests. Before each test it adds types and payments and stores one
// description, which later shows as the first choice in a description cell's list.
class AddAcctTest : public AccountsDeskTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the desk exists before types, payments and the description
        // are added. A fatal failure here skips the test body.
        AccountsDeskTest::SetUp();
        AddTypesAndPayments();
        ASSERT_EQ(Tools().AddAccountsDesc("Half-yearly check"), 0);
    }

    static QTableWidget &Grid(CAddAcctDlg &dialog)
    {
        // Every helper reaches the grid through this lookup by object name. Row 0 holds the
        // headers, so item lines start at row 1.
        return *dialog.findChild<QTableWidget *>("itemGrid");
    }
    // Picks the type in the line's list as a user does: the cell's own editor, then committed.
    static void ChooseType(CAddAcctDlg &dialog, int line, const QString &name)
    {
        QTableWidget &grid = Grid(dialog);
        QTableWidgetItem *cell = grid.item(line, 0);
        grid.openPersistentEditor(cell);
        auto *editor = qobject_cast<QComboBox *>(grid.indexWidget(grid.indexFromItem(cell)));
        ASSERT_TRUE(editor);
        // A non-editable combo means the type cell can only take a listed name, not free text.
        ASSERT_FALSE(editor->isEditable()) << "a type is chosen, never typed";
        // findText gives -1 for a name not in the list, and setCurrentIndex(-1) clears the choice.
        // A misspelt name therefore leaves the type empty instead of failing here.
        editor->setCurrentIndex(editor->findText(name));
        // The delegate copies the combo's choice into the cell, as committing the editor would.
        // Without this call the cell keeps its old text after the editor closes.
        grid.itemDelegateForColumn(0)->setModelData(editor, grid.model(), grid.indexFromItem(cell));
        grid.closePersistentEditor(cell);
    }
    static void Line(CAddAcctDlg &dialog, int line, const QString &type, const QString &description,
                     const QString &amount)
    {
        // An empty type leaves column 0 as it is, which is how a line with no type is built.
        // Description and amount always go in as raw text.
        if (!type.isEmpty())
            ChooseType(dialog, line, type);
        Grid(dialog).item(line, 1)->setText(description);
        Grid(dialog).item(line, 2)->setText(amount);
    }
    static void ChoosePayment(CAddAcctDlg &dialog, const QString &name)
    {
        auto *payment = dialog.findChild<QComboBox *>("paymentTypeCombo");
        // As with the type, a name the list lacks leaves the payment unselected.
        payment->setCurrentIndex(payment->findText(name));
    }

    std::vector<CAccountsItem> AllRecords()
    {
        // The query spans 2000 to 2100 so that any record stored at the frozen test date falls
        // inside it. Records of book 1 are still returned with book -1, as the book test shows.
        // EXPECT is used, not ASSERT, because a gtest ASSERT cannot sit in a function that returns
        // a value.
        CAccountsQuery query;
        query.QueryType = CAccountsQuery::Customized;
        query.StartDate = QDateTime(QDate(2000, 1, 1), QTime());
        query.EndDate = QDateTime(QDate(2100, 1, 1), QTime());
        query.ApptBookID = -1;
        query.AccountTypes = {1, 2, 3, 4, 5};
        std::vector<CAccountsItem> records;
        EXPECT_EQ(Tools().QueryAccounts(query, records), 0);
        return records;
    }
};

TEST_F(AddAcctTest, ProposesTheNextReferenceNumber)
{
    // With row 41 already stored, the proposal must be 42, written as INV and eight digits.
    ASSERT_TRUE(Database::Exec(Database::MainSource,
                               "INSERT INTO \"Accounts\" (\"AccountsID\", \"ReferenceNum\") "
                               "VALUES (41, 'INV00000041')"));
    Start(); // the next start of the program reads the highest AccountsID
    CAddAcctDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Add Accounts Record");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("referenceEdit")->text(), "INV00000042");
    // Date and time come from the test clock, frozen at 12 March 2026 14:30.
    EXPECT_EQ(dialog.findChild<QDateEdit *>("dateEdit")->date(), QDate(2026, 3, 12));
    EXPECT_EQ(dialog.findChild<QTimeEdit *>("timeEdit")->time(), QTime(14, 30));
    EXPECT_EQ(dialog.findChild<QTimeEdit *>("timeEdit")->displayFormat(), "HH:mm");
    QTableWidget &grid = Grid(dialog);
    // Twenty rows, the header row included.
    EXPECT_EQ(grid.rowCount(), 20);
    EXPECT_EQ(grid.item(0, 0)->text(), "Type");
    EXPECT_EQ(grid.item(0, 1)->text(), "Description");
    EXPECT_EQ(grid.item(0, 2)->text(), "Amount Paid");
    // Row 5 has its own highlight colour.
    EXPECT_EQ(grid.item(5, 1)->background().color(), QColor(250, 250, 150));
    EXPECT_EQ(grid.columnWidth(1), 380);
    // The header row cannot be edited.
    EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsEditable);
    grid.openPersistentEditor(grid.item(1, 1));
    auto *description = qobject_cast<QComboBox *>(grid.indexWidget(grid.model()->index(1, 1)));
    ASSERT_TRUE(description);
    // Unlike the type, a description may be typed freely or picked from the stored descriptions.
    EXPECT_TRUE(description->isEditable()) << "typed or chosen";
    EXPECT_EQ(description->itemText(0), "Half-yearly check");
    grid.closePersistentEditor(grid.item(1, 1));
    // A typical line is filled in before the picture is taken.
    ChoosePayment(dialog, "NETS");
    Line(dialog, 1, "Scaling", "Scaling and polishing", "80");
    dialog.resize(720, 560);
    vexa::test::SavePicture(dialog, "accounts-record.png");
}

TEST_F(AddAcctTest, AddThenModifyKeepsTheLinesInOrder)
{
    m_driver.OnNextDialog<CAddAcctDlg>([this](CAddAcctDlg &dialog) {
        TypeInto(dialog, "assistantEdit", "Mei");
        dialog.findChild<QComboBox *>("clientCombo")->setEditText("Walk-in");
        dialog.findChild<QPlainTextEdit *>("remarksEdit")->setPlainText("first visit");
        // The 33 seconds are set so the test can show that the stored time keeps only the minute,
        // 9:05.
        dialog.findChild<QTimeEdit *>("timeEdit")->setTime(QTime(9, 5, 33));
        ChoosePayment(dialog, "Cash");
        Line(dialog, 1, "Consultation", "Check-up", "30");
        Line(dialog, 3, "X-ray", "Bitewing", "-5.5"); // line 2 left empty
        Line(dialog, 4, "Scaling", "no amount", "");
        ClickOn(dialog, "saveButton");
    });
    CAddAcctDlg add;
    EXPECT_EQ(add.exec(), QDialog::Accepted);
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList({"Account added successfully!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Account");

    std::vector<CAccountsItem> records = AllRecords();
    ASSERT_EQ(records.size(), 1u);
    CAccountsItem record = records[0];
    // With no records yet, the first proposed reference is INV00000001.
    EXPECT_EQ(record.ReferenceNum, "INV00000001");
    EXPECT_EQ(record.CustomerName, "Walk-in");
    EXPECT_EQ(record.AssistantName, "Mei");
    EXPECT_EQ(record.Remarks, "first visit");
    // Payment 1 is the Cash entry chosen above.
    EXPECT_EQ(record.PaymentType, 1);
    EXPECT_EQ(record.ApptBookID, -1) << "no appointment book to choose";
    EXPECT_EQ(record.DateTime, QDateTime(QDate(2026, 3, 12), QTime(9, 5)));
    // LastModified is the clock time at saving, not the record's own time.
    EXPECT_EQ(record.LastModified, QDateTime(QDate(2026, 3, 12), QTime(14, 30)));
    ASSERT_EQ(record.items.size(), 2u);
    EXPECT_EQ(record.items[0].Description, "Check-up");
    EXPECT_EQ(record.items[0].Type, 1);
    EXPECT_EQ(record.items[1].Type, 3);
    EXPECT_EQ(record.items[1].AmountPaid, -5.5);

    // The clock moves forward one hour so the modify must stamp 15:30.
    m_clock.AdvanceSecs(3600);
    m_driver.OnNextDialog<CAddAcctDlg>([](CAddAcctDlg &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Modify Accounts Record");
        EXPECT_EQ(dialog.findChild<QComboBox *>("clientCombo")->currentText(), "Walk-in");
        EXPECT_EQ(dialog.findChild<QComboBox *>("paymentTypeCombo")->currentText(), "Cash");
        // The dialog shows the previous stamp before saving.
        EXPECT_EQ(dialog.findChild<QLineEdit *>("lastModifiedEdit")->text(),
                  "March 12, 2026 14:30:00");
        EXPECT_EQ(dialog.findChild<QTimeEdit *>("timeEdit")->time(), QTime(9, 5));
        QTableWidget &grid = Grid(dialog);
        EXPECT_EQ(grid.item(1, 0)->text(), "Consultation");
        EXPECT_EQ(grid.item(2, 0)->text(), "X-ray");
        // Amounts are shown with two decimals.
        EXPECT_EQ(grid.item(2, 2)->text(), "-5.50");
        EXPECT_TRUE(grid.item(3, 1)->text().isEmpty());
        grid.item(1, 2)->setText("45");
        // Scaling is type 2, which the stored second item must carry after the save.
        ChooseType(dialog, 2, "Scaling");
        ClickOn(dialog, "saveButton");
    });
    CAddAcctDlg modify;
    modify.SetModify(true);
    record.items.pop_back(); // the caller's search may hold only some items: all are loaded
    modify.SetAccount(record);
    EXPECT_EQ(modify.exec(), QDialog::Accepted);
    EXPECT_EQ(m_driver.MessageBoxTexts().last(), "Account modified successfully!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Modified Account");
    records = AllRecords();
    ASSERT_EQ(records.size(), 1u);
    // Two items come back although the record passed in held one. The dialog loads the stored
    // lines rather than the caller's copy.
    ASSERT_EQ(records[0].items.size(), 2u);
    EXPECT_EQ(records[0].items[0].AmountPaid, 45.0);
    EXPECT_EQ(records[0].items[1].Type, 2);
    EXPECT_EQ(records[0].LastModified, QDateTime(QDate(2026, 3, 12), QTime(15, 30)));
}

// "12abc" was stored as 12 and "abc" as 0: the receipt then showed an amount nobody typed.
TEST_F(AddAcctTest, SaveRefusesInOrderAndNamesALineWhoseAmountIsNoNumber)
{
    CAddAcctDlg dialog;
    dialog.show();
    // Refusals come in a fixed order: reference, then payment, then items, then each amount. Each
    // click below meets the next one.
    TypeInto(dialog, "referenceEdit", "");
    ClickOn(dialog, "saveButton");
    TypeInto(dialog, "referenceEdit", "R1");
    // Typing a name that is not in the list does not count as choosing a payment.
    dialog.findChild<QComboBox *>("paymentTypeCombo")->setEditText("Voucher");
    ClickOn(dialog, "saveButton");
    ChoosePayment(dialog, "NETS");
    Line(dialog, 1, "Scaling", "only a type and description", "");
    Line(dialog, 2, "", "no type", "10");
    ClickOn(dialog, "saveButton");
    Line(dialog, 5, "X-ray", "typo", "12abc");
    ClickOn(dialog, "saveButton");
    Grid(dialog).item(5, 2)->setText("abc");
    ClickOn(dialog, "saveButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"Please enter a valid reference number!",
                           "Please select a valid Payment Type!",
                           "Please enter at least one accounts item!",
                           "The amount \"12abc\" of item line 5 is not a number!",
                           "The amount \"abc\" of item line 5 is not a number!"}));
    for (const auto &box : m_driver.MessageBoxes()) {
        EXPECT_EQ(box.caption, "Invalid entry");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    // Every refusal leaves the dialog open and the database without records.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(AllRecords().empty());
}

TEST_F(AddAcctTest, BooksAndClientsComeFromTheirManagers)
{
    StartBooks({"Dr Tan", "Dr Lim"});
    // The clients are given unsorted. The combo shows "ann" before "Walk-in Lee", so the order
    // ignores case.
    StartAddressBook({"Walk-in Lee", "ann"});
    m_driver.OnNextDialog<CAddAcctDlg>([](CAddAcctDlg &dialog) {
        auto *books = dialog.findChild<QComboBox *>("apptBookCombo");
        // "Default" comes first, then the started books in name order, so Dr Lim sits before Dr
        // Tan.
        ASSERT_EQ(books->count(), 3);
        EXPECT_EQ(books->itemText(0), "Default");
        EXPECT_EQ(books->itemText(1), "Dr Lim");
        EXPECT_EQ(books->currentIndex(), 0) << "the first book";
        auto *clients = dialog.findChild<QComboBox *>("clientCombo");
        ASSERT_EQ(clients->count(), 2);
        EXPECT_EQ(clients->itemText(0), "ann");
        EXPECT_TRUE(clients->currentText().isEmpty());
        books->setCurrentIndex(books->findText("Dr Tan"));
        clients->setCurrentIndex(clients->findText("ann"));
        ChoosePayment(dialog, "Cash");
        Line(dialog, 1, "Scaling", "x", "1");
        ClickOn(dialog, "saveButton");
    });
    EXPECT_EQ(CAddAcctDlg().exec(), QDialog::Accepted);
    auto records = AllRecords();
    ASSERT_EQ(records.size(), 1u);
    // Dr Tan is at combo index 2 but is stored as book 1. The record keeps the book's ID, not its
    // position in the list.
    EXPECT_EQ(records[0].ApptBookID, 1) << "Dr Tan";
    EXPECT_EQ(records[0].CustomerName, "ann");

    m_driver.OnNextDialog<CAddAcctDlg>([](CAddAcctDlg &dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox *>("apptBookCombo")->currentText(), "Dr Tan");
        EXPECT_EQ(dialog.findChild<QComboBox *>("clientCombo")->currentText(), "ann");
        // Rejecting the modify dialog writes nothing.
        dialog.reject();
    });
    CAddAcctDlg modify;
    modify.SetModify(true);
    modify.SetAccount(records[0]);
    EXPECT_EQ(modify.exec(), QDialog::Rejected);
}

TEST(AccountsRecordForm, AnAmountIsTheWholeTextOrNothing)
{
    const struct
    {
        const char *text;
        std::optional<double> amount;
    } cases[]
        = {{"12", 12.0}, {" 12.50 ", 12.5}, {"-5", -5.0}, {"+3.", 3.0}, {".5", 0.5}, {"12abc", {}},
           {"abc", {}},  {"1,5", {}},       {"1e3", {}},  {"", {}},     {"  ", {}},  {"--1", {}}};
    for (const auto &c : cases)
        EXPECT_EQ(vexa::ui::accounts::ReadAmount(c.text), c.amount) << c.text;
}

// Changing a record once dropped every item whose type had been deleted from the list.
TEST_F(AddAcctTest, AnItemOfADeletedTypeKeepsItsType)
{
    CAccountsItem record;
    record.ReferenceNum = "R7";
    record.PaymentType = 2;
    record.DateTime = QDateTime(QDate(2026, 3, 12), QTime(10, 0));
    record.items = {{0, "Scaling", 2, 80.0}, {0, "Film", 3, 20.0}};
    ASSERT_EQ(Tools().AddAccount(record), 0);
    // Type 2 is deleted after the record is stored, so the record still refers to it.
    ASSERT_EQ(Tools().DeleteAccountsType(2), 0);

    m_driver.OnNextDialog<CAddAcctDlg>([](CAddAcctDlg &dialog) {
        // A deleted type has no name to show, so its cell is blank.
        EXPECT_TRUE(Grid(dialog).item(1, 0)->text().isEmpty()) << "the type has no name now";
        Grid(dialog).item(1, 1)->setText("Scaling (old price list)");
        ClickOn(dialog, "saveButton");
    });
    CAddAcctDlg modify;
    modify.SetModify(true);
    modify.SetAccount(record);
    EXPECT_EQ(modify.exec(), QDialog::Accepted);
    const auto records = AllRecords();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].items.size(), 2u);
    // Saving keeps type 2 on the item even though the cell showed no type.
    EXPECT_EQ(records[0].items[0].Type, 2);
    EXPECT_EQ(records[0].items[0].Description, "Scaling (old price list)");
}

TEST_F(AddAcctTest, AFailedSaveKeepsTheDialogOpenWithWhatWasTypedAndCancelWritesNothing)
{
    m_driver.OnNextDialog<CAddAcctDlg>([](CAddAcctDlg &dialog) {
        ChoosePayment(dialog, "Cash");
        Line(dialog, 1, "Scaling", "x", "1");
        ClickOn(dialog, "cancelButton");
    });
    EXPECT_EQ(CAddAcctDlg().exec(), QDialog::Rejected);
    EXPECT_TRUE(AllRecords().empty());

    // BreakTable renames the item table, as the rename back further down shows, so saving the
    // items fails.
    BreakTable("AccountsItem");
    CAddAcctDlg dialog;
    dialog.show();
    ChoosePayment(dialog, "Cash");
    TypeInto(dialog, "referenceEdit", "R-17");
    Line(dialog, 1, "Scaling", "x", "1");
    ClickOn(dialog, "saveButton");
    // No message box means no success was claimed. The one notice is the engine's own report.
    EXPECT_TRUE(m_driver.MessageBoxes().empty()) << "no success";
    EXPECT_EQ(m_notices.Texts().size(), 1) << "the engine said why";
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    EXPECT_EQ(dialog.findChild<QLineEdit *>("referenceEdit")->text(), "R-17");
    EXPECT_EQ(Grid(dialog).item(1, 1)->text(), "x");
    EXPECT_EQ(Grid(dialog).item(1, 2)->text(), "1");
    vexa::test::SavePicture(dialog, "add-account-failed-save.png");

    // Once the database is back, the same entries are saved.
    ASSERT_TRUE(Database::Exec(Database::MainSource,
                               "ALTER TABLE \"AccountsItemGone\" RENAME TO \"AccountsItem\""));
    // The same open dialog, saved again, now stores what was typed and accepts.
    ClickOn(dialog, "saveButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Account added successfully!"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto records = AllRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ReferenceNum, "R-17");
    ASSERT_EQ(records[0].items.size(), 1u);
    EXPECT_EQ(records[0].items[0].Description, "x");
}

} // namespace
