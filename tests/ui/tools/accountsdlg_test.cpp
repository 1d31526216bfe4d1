// The accounts desk is where the day's takings are read and corrected. Its searches must ask for
// the password exactly where the access switch says (never for today's list), the balances must
// put each item in the right time slot, changes and deletions must go through the password and
// show at once, and the preselected account types must be kept only when the user closes the
// window, not when the window is left with Esc.
#include "accountsdeskfixture.h"
#include "ui/shell/passworddlg.h"
#include "ui/shell/vexaview.h"
#include "ui/support/contextmenu.h"
#include "ui/support/picture.h"
#include "ui/support/wholetext.h"
#include "ui/tools/accountsdlg.h"
#include "ui/tools/acctconfigdlg.h"
#include "ui/tools/addacctdlg.h"
#include "ui/tools/timesettingsdlg.h"
#include "ui/widgets/checkcombobox.h"
#include "ui/widgets/sortlistctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

// A time on the fixed clock's day, so a record added with it falls in the "today" search that the
// dialog opens on.
QDateTime Today(int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 3, 12), QTime(h, m, s));
}

// Every test starts with the three account types and two payment types, all three types ticked by
// default, and the password "Secret" that PasswordGiven types.
class AccountsDlgTest : public AccountsDeskTest
{
protected:
    void SetUp() override
    {
        AccountsDeskTest::SetUp();
        AddTypesAndPayments();
        Tools().SetDefaultAccountTypes({1, 2, 3});
        ASSERT_EQ(Tools().GetPasswordManager().ChangePassword("", "Secret", 0), 0);
    }

    // Adds a record with equal creation and modification times and payment type 1 (Cash) by
    // default. Each item reads {0, description, account type, amount}: {0, "Check-up", 1, 30}
    // shows as "Consultation 30.00". A failed add is reported without stopping the test.
    qint32 Add(const QString &ref, const QDateTime &when, std::vector<CAccountsSubItem> items,
               qint32 payment = 1)
    {
        CAccountsItem record;
        record.ReferenceNum = ref;
        record.CustomerName = "Tan";
        record.DateTime = when;
        record.LastModified = when;
        record.PaymentType = payment;
        record.items = std::move(items);
        EXPECT_EQ(Tools().AddAccount(record), 0);
        // The ID that AddAccount wrote into the record.
        return record.AccountsID;
    }

    static CSortListCtrl &List(CAccountsDlg &dialog)
    {
        // Not checked: a list with this object name must exist.
        return *dialog.findChild<CSortListCtrl *>("accountsList");
    }
    // Each row as shown: its reference number, type and amount.
    static QStringList Rows(CAccountsDlg &dialog)
    {
        QStringList rows;
        QAbstractItemModel *model = List(dialog).model();
        // Columns 0, 3 and 5 are the reference number, type and amount paid, e.g. "INV1
        // Consultation 30.00"; each item of a record is its own row.
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + ' '
                        + model->index(row, 3).data().toString() + ' '
                        + model->index(row, 5).data().toString();
        return rows;
    }
    static QString Balance(CAccountsDlg &dialog, const char *name)
    {
        return dialog.findChild<QLineEdit *>(name)->text();
    }
    // Right-clicks the row and picks the command from the menu that opens.
    static void ChooseFromRowMenu(CAccountsDlg &dialog, int row, const QString &command)
    {
        vexa::test::ChooseFromRowMenu(List(dialog), row, command);
    }
    // Picks the period's radio button, then runs the search, which is where any password prompt
    // opens.
    static void Search(CAccountsDlg &dialog, const char *radio)
    {
        ClickOn(dialog, radio);
        ClickOn(dialog, "searchButton");
    }
    // Queues an answer for the next password dialog; it must be queued before the click that opens
    // the modal dialog.
    void PasswordCancelled()
    {
        m_driver.OnNextDialog<CPasswordDlg>([](CPasswordDlg &d) { ClickOn(d, "cancelButton"); });
    }
    void PasswordGiven()
    {
        m_driver.OnNextDialog<CPasswordDlg>([](CPasswordDlg &d) {
            TypeInto(d, "passwordEdit", "Secret");
            ClickOn(d, "okButton");
        });
    }
};

TEST_F(AccountsDlgTest, OpensOnTodayWithoutAPassword)
{
    // With QueryAcct=1, opening still runs today's search without a prompt; the day-before record
    // is left out.
    WriteSettings("[AccessControl]\nQueryAcct=1\n");
    Add("INV1", Today(9, 15), {{0, "Check-up", 1, 30}, {0, "Bitewing", 3, 12.5}});
    Add("INV0", Today(9, 15).addDays(-1), {{0, "Yesterday", 1, 99}});
    CAccountsDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Accounts System");
    EXPECT_EQ(Rows(dialog), QStringList({"INV1 Consultation 30.00", "INV1 X-ray 12.50"}));
    EXPECT_EQ(List(dialog).model()->index(0, 1).data().toString(), "March 12, 2026 09:15:00");
    EXPECT_EQ(List(dialog).model()->index(0, 6).data().toString(), "Cash");
    QStringList headers;
    for (int column = 0; column < List(dialog).model()->columnCount(); ++column)
        headers << List(dialog).model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              QStringList({"Ref. No.", "Date", "Client Name", "Type", "Description", "Amt Paid",
                           "Payment Type", "Assistant Name", "Remarks", "Last Modified"}));
    EXPECT_EQ(List(dialog).palette().color(QPalette::Base), QColor(250, 255, 175));
    EXPECT_EQ(List(dialog).columnWidth(4), 140);
    EXPECT_EQ(List(dialog).ColumnType[1], vexa::ui::SortAsDateTime);
    EXPECT_FALSE(dialog.findChild<QWidget *>("fromDateEdit")->isEnabled());
    // 30 + 12.50 from the two items of INV1.
    EXPECT_EQ(Balance(dialog, "totalBalanceEdit"), "42.50");
    auto *payment = dialog.findChild<QComboBox *>("paymentTypeCombo");
    EXPECT_EQ(payment->currentText(), "** All **");
    // "** All **" and the two payment types.
    EXPECT_EQ(payment->count(), 3);
    EXPECT_EQ(dialog.findChild<CCheckComboBox *>("accountTypeCombo")->CheckedIndexes().size(), 3);
    // No box at all, a password prompt included.
    EXPECT_TRUE(m_driver.MessageBoxes().empty());
    dialog.resize(1100, 560);
    vexa::test::SavePicture(dialog, "accounts-desk.png");
}

// The list's widths were chosen for a smaller font than the one the screen draws with: a header
// that runs under the next column ("Payment Type") hides which column is which. Sorting shows an
// arrow in the header clicked, which must not cut it either.
TEST_F(AccountsDlgTest, TheListsHeadersShowTheirTextsWhole)
{
    Add("INV1", Today(9, 15), {{0, "Check-up", 1, 30}});
    CAccountsDlg dialog;
    dialog.resize(1100, 560);
    dialog.show();
    // Joined so that an empty string means no header is cut, while a failure names every cut
    // header.
    EXPECT_EQ(vexa::test::CutHeaders(dialog).join(" | ").toStdString(), "");
    vexa::test::SavePicture(dialog, "accounts-headers.png");
    // Sorts by Payment Type as a header click would, which adds the sort arrow and takes width
    // from that header's text.
    List(dialog).OnColumnClick(6);
    ASSERT_TRUE(List(dialog).Header()->isSortIndicatorShown());
    EXPECT_EQ(vexa::test::CutHeaders(dialog).join(" | ").toStdString(), "")
        << "sorted by Payment Type";
    vexa::test::SavePicture(dialog, "accounts-headers-sorted.png");
}

TEST_F(AccountsDlgTest, LongSearchesAskForThePasswordWhereTheSwitchSaysSo)
{
    WriteSettings("[AccessControl]\nQueryAcct=1\n");
    Add("INV1", Today(9, 0), {{0, "a", 1, 1}});
    CAccountsDlg dialog;
    dialog.show();

    // With QueryAcct=1, the month search prompts; cancelling gives the warning and runs no search.
    PasswordCancelled();
    Search(dialog, "monthRadio");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList({"You do not have access to this search!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Invalid search parameters");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);

    // Customized spans below two days need no password (the driver would fail on a prompt).
    ClickOn(dialog, "customRadio");
    EXPECT_TRUE(dialog.findChild<QWidget *>("fromDateEdit")->isEnabled());
    dialog.SetRange(Today(9, 0).addDays(-1), Today(9, 0));
    ClickOn(dialog, "searchButton");
    // 86400 + 82944 seconds is 47 h 02 min 24 s, still below two days, so again no prompt.
    dialog.SetRange(Today(9, 0).addDays(-1), Today(9, 0).addSecs(23 * 3600 + 2 * 60 + 24));
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(Rows(dialog).size(), 1);

    // Exactly two days needs the password. Once it is given, the search runs, and the only box is
    // still the month search's warning.
    dialog.SetRange(Today(9, 0).addDays(-2), Today(9, 0));
    PasswordGiven();
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(Rows(dialog).size(), 1);
    EXPECT_EQ(m_driver.MessageBoxes().size(), 1u) << "the given password let the search run";
    // The queued password answer was used up.
    EXPECT_EQ(m_driver.PendingActions(), 0);

    // With the switch off, a month search opens no prompt, so nothing is queued and nothing is
    // left pending.
    WriteSettings("[AccessControl]\nQueryAcct=0\n");
    Search(dialog, "monthRadio");
    EXPECT_EQ(m_driver.PendingActions(), 0);
}

// The list opens on the book at the top of the sorted book list; another book is one search away.
TEST_F(AccountsDlgTest, BookAndClientFilters)
{
    StartBooks({"Dr Tan", "Dr Lim"});
    StartAddressBook({"Tan", "Lee"});
    CAccountsItem record;
    record.DateTime = Today(9, 0);
    record.PaymentType = 1;
    // Records in book 0 and book 2, the second named book.
    for (const auto &[ref, book, client] :
         {std::tuple{"INV1", 0, "Tan"}, std::tuple{"INV2", 2, "Lee"},
          std::tuple{"INV3", 2, "Tan"}}) {
        record.ReferenceNum = ref;
        record.ApptBookID = book;
        record.CustomerName = client;
        record.items = {{0, "x", 1, 1}};
        ASSERT_EQ(Tools().AddAccount(record), 0);
    }
    CAccountsDlg dialog;
    dialog.show();
    auto *books = dialog.findChild<QComboBox *>("apptBookCombo");
    // The dialog opens on "Default", so only the record of book 0 shows.
    EXPECT_EQ(books->currentText(), "Default");
    EXPECT_EQ(Rows(dialog), QStringList({"INV1 Consultation 1.00"}));
    books->setCurrentIndex(books->findText("Dr Lim"));
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(Rows(dialog), QStringList({"INV2 Consultation 1.00", "INV3 Consultation 1.00"}));
    auto *clients = dialog.findChild<QComboBox *>("clientNameCombo");
    // One entry per address book contact.
    EXPECT_EQ(clients->count(), 2);
    clients->setCurrentIndex(clients->findText("Tan"));
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(Rows(dialog), QStringList({"INV3 Consultation 1.00"}));
    // The query keeps the book chosen in the combo.
    EXPECT_EQ(dialog.CurrentQuery().ApptBookID, 2);
}

TEST_F(AccountsDlgTest, SearchRefusesAReversedPeriodAndATypedPaymentType)
{
    CAccountsDlg dialog;
    dialog.show();
    ClickOn(dialog, "customRadio");
    // Ends before it starts: the first message. Equal ends are accepted without a message, and the
    // typed payment type gives the second.
    dialog.SetRange(Today(9, 0), Today(8, 59));
    ClickOn(dialog, "searchButton");
    dialog.SetRange(Today(9, 0), Today(9, 0));
    ClickOn(dialog, "searchButton");
    dialog.findChild<QComboBox *>("paymentTypeCombo")->setEditText("Voucher");
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"End date should be greater than Start Date!",
                           "Please select a valid payment type!"}));
}

TEST_F(AccountsDlgTest, BalancesBySlot)
{
    const auto t = [](int h, int m) { return AccountsTimeOfDay(QTime(h, m)); };
    // Morning 8:00–12:00, afternoon 12:00–18:00, night 19:00–2:00 across midnight.
    Tools().SetTimeSlots(t(8, 0), t(12, 0), t(12, 0), t(18, 0), t(19, 0), t(2, 0));
    Add("A", Today(12, 0), {{0, "noon", 1, 1}});
    Add("B", Today(12, 1), {{0, "after noon", 1, 2}});
    Add("C", Today(18, 0, 59), {{0, "closing", 2, 4}});
    Add("D", Today(7, 59), {{0, "early", 3, 8}});
    Add("E", Today(1, 0), {{0, "past midnight", 3, 16}, {0, "also", 1, 32}});
    CAccountsDlg dialog;
    dialog.show();
    // A at 12:00 counts as morning; B (2) and C at 18:00:59 (4) make the afternoon's 6; E's two
    // items (16 + 32) fall at night. D at 7:59 is in no slot, yet the total 1+2+4+8+16+32 = 63
    // includes it.
    EXPECT_EQ(Balance(dialog, "morningBalanceEdit"), "1.00");
    EXPECT_EQ(Balance(dialog, "afternoonBalanceEdit"), "6.00");
    EXPECT_EQ(Balance(dialog, "nightBalanceEdit"), "48.00");
    EXPECT_EQ(Balance(dialog, "totalBalanceEdit"), "63.00");

    // No account type ticked: records come without items, so no rows and nothing counted.
    dialog.findChild<CCheckComboBox *>("accountTypeCombo")->CheckAll(false);
    ClickOn(dialog, "searchButton");
    EXPECT_TRUE(Rows(dialog).isEmpty());
    EXPECT_EQ(Balance(dialog, "totalBalanceEdit"), "0.00");
}

TEST_F(AccountsDlgTest, AddThenModifyThroughTheRecordDialog)
{
    CAccountsDlg dialog;
    dialog.show();
    m_driver.OnNextDialog<CAddAcctDlg>([](CAddAcctDlg &add) {
        auto *payment = add.findChild<QComboBox *>("paymentTypeCombo");
        payment->setCurrentIndex(payment->findText("NETS"));
        auto &grid = *add.findChild<QTableWidget *>("itemGrid");
        // Row 1 of the grid takes the item: type, description and amount.
        grid.item(1, 0)->setText("Scaling");
        grid.item(1, 1)->setText("Polish");
        grid.item(1, 2)->setText("80");
        ClickOn(add, "saveButton");
    });
    // The reference number INV00000001 comes from the dialog, not from the test.
    ClickOn(dialog, "addNewButton");
    EXPECT_EQ(Rows(dialog), QStringList({"INV00000001 Scaling 80.00"}));

    m_driver.OnNextDialog<CAddAcctDlg>([](CAddAcctDlg &modify) {
        EXPECT_EQ(modify.windowTitle(), "Modify Accounts Record");
        modify.findChild<QTableWidget *>("itemGrid")->item(1, 2)->setText("95");
        ClickOn(modify, "saveButton");
    });
    CSortListCtrl &list = List(dialog);
    const QPoint row = list.visualRect(list.model()->index(0, 2)).center();
    // The click selects the row; the double-click then opens it in the record dialog as a
    // modification.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(Rows(dialog), QStringList({"INV00000001 Scaling 95.00"}));
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"Account added successfully!", "Account modified successfully!"}));
}

TEST_F(AccountsDlgTest, ChangesAskForThePasswordWhereTheSwitchSaysSo)
{
    // DelAcct=1 puts Modify behind the password too; cancelling it gives the no-access box.
    WriteSettings("[AccessControl]\nDelAcct=1\n");
    Add("INV1", Today(9, 0), {{0, "a", 1, 1}, {0, "b", 2, 2}});
    CAccountsDlg dialog;
    dialog.show();
    PasswordCancelled();
    ChooseFromRowMenu(dialog, 0, "Modify");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"You have no access rights to this function!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "No Access Rights");

    // Delete asks for confirmation before the password: answering No ends it with no prompt, and
    // the driver has no password answer queued.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::No);
    ChooseFromRowMenu(dialog, 1, "Delete");
    EXPECT_EQ(Rows(dialog).size(), 2) << "No keeps the row";
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Delete item");
    EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Question);
}

TEST_F(AccountsDlgTest, DeleteAsksAndRemovesTheRow)
{
    WriteSettings("[AccessControl]\nDelAcct=1\n");
    Add("INV1", Today(9, 0), {{0, "a", 1, 1}, {0, "b", 2, 2}});
    Add("INV2", Today(10, 0), {{0, "c", 3, 4}});
    CAccountsDlg dialog;
    dialog.show();
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    PasswordGiven();
    // Row 2 is INV2's only item, so the list keeps just INV1's two rows.
    ChooseFromRowMenu(dialog, 2, "Delete");
    EXPECT_EQ(Rows(dialog), QStringList({"INV1 Consultation 1.00", "INV1 Scaling 2.00"}));
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              QStringList({"Are you sure to delete this item?", "Record deleted succssfully!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[1].caption, "Delete Record");
    EXPECT_EQ(Tools().GetAccountsIDByRefNum("INV2"), 2) << "the record stays without items";
}

TEST_F(AccountsDlgTest, TheCloseBoxKeepsTheTickedTypesAndEscDoesNot)
{
    {
        CAccountsDlg dialog;
        dialog.show();
        dialog.findChild<CCheckComboBox *>("accountTypeCombo")->SetCheck(0, false);
        // Esc leaves the defaults {1, 2, 3} unsaved.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(Tools().GetDefaultAccountTypes(), (std::vector<qint32>{1, 2, 3}));
    {
        CAccountsDlg dialog;
        dialog.show();
        dialog.findChild<CCheckComboBox *>("accountTypeCombo")->SetCheck(1, false);
        // Closing saves the ticked types, both in the tools manager and as "DefAcctType=1,3," in
        // General.ini.
        dialog.close();
    }
    EXPECT_EQ(Tools().GetDefaultAccountTypes(), (std::vector<qint32>{1, 3}));
    EXPECT_TRUE(m_folder.ReadFile("General.ini").contains("DefAcctType=1,3,"));
}

TEST_F(AccountsDlgTest, SettingsAndParametersOpenFromTheDesk)
{
    CAccountsDlg dialog;
    dialog.show();
    m_driver.OnNextDialog<CTimeSettingsDlg>(
        [](CTimeSettingsDlg &settings) { ClickOn(settings, "cancelButton"); });
    ClickOn(dialog, "settingsButton");
    // The type added in the configuration dialog stays even though the dialog is rejected.
    m_driver.OnNextDialog<CAcctConfigDlg>([](CAcctConfigDlg &config) {
        ClickOn(config, "accountTypeRadio");
        config.findChild<QPlainTextEdit *>("itemNameEdit")->setPlainText("Braces");
        ClickOn(config, "addButton");
        config.reject();
    });
    ClickOn(dialog, "accountsConfigButton");
    auto *types = dialog.findChild<CCheckComboBox *>("accountTypeCombo");
    // The type list is reloaded with four entries; "Braces" sorts first and is unticked, since it
    // is not among the defaults.
    ASSERT_EQ(types->count(), 4);
    EXPECT_EQ(types->itemText(0), "Braces") << "sorted";
    EXPECT_FALSE(types->GetCheck(0));
    EXPECT_EQ(m_driver.PendingActions(), 0);
}

TEST_F(AccountsDlgTest, ReachedFromTheToolsMenu)
{
    CVexaView view(CResourceHandler::Standalone, {});
    QMenuBar bar;
    // Builds the real menus into a bare menu bar, without opening the main window.
    view.BuildMenus(bar, {});
    auto *tools = bar.findChild<QMenu *>("menuTools");
    ASSERT_TRUE(tools);
    QAction *accounts = nullptr;
    for (QAction *action : tools->actions())
        if (action->text() == "Accounts System")
            accounts = action;
    ASSERT_TRUE(accounts);
    EXPECT_TRUE(accounts->isEnabled());
    bool opened = false;
    // The dialog opens modally from the menu action, so the driver must close it for trigger() to
    // return.
    m_driver.OnNextDialog<CAccountsDlg>([&](CAccountsDlg &dialog) {
        opened = true;
        dialog.close();
    });
    accounts->trigger();
    EXPECT_TRUE(opened);
}

} // namespace
