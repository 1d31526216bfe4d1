// The e-voucher dialog defines what a claimant's SMS gets: a voucher stored with no quantity, a
// reversed period or no limit per person would hand out nothing or too much; an update that
// reset the current serial number would issue serial numbers twice; and the claimed list must
// name who holds the vouchers.
#include "arsuifixture.h"
#include "ui/autoresponse/voucherdlg.h"
#include "ui/shell/vexaview.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/sortlistctrl.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

class VoucherDlgTest : public vexa::test::ArsUiTest
{
public:
    // Only the first exact match becomes current, so when two vouchers share a name the tests
    // select by the ID in Qt::UserRole instead, as RetrievalNamesTheClaimants does.
    static void Select(CVoucherDlg &dialog, const QString &name)
    {
        auto *list = dialog.findChild<QListWidget *>("voucherList");
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
    }
    // The name is typed as a user would, while the content is set straight on the CExtEdit with
    // setPlainText.
    static void Fill(CVoucherDlg &dialog, const QString &name, const QString &content)
    {
        TypeInto(dialog, "nameEdit", name);
        dialog.findChild<CExtEdit *>("contentEdit")->setPlainText(content);
    }
    // Returns the text as displayed, so numeric fields compare as strings such as "1000".
    static QString Text(CVoucherDlg &dialog, const char *edit)
    {
        return dialog.findChild<QLineEdit *>(edit)->text();
    }
    // A voucher claimable today; its ID.
    qint32 AddVoucher(const QString &name, qint32 quantity = 100)
    {
        CVoucher voucher;
        voucher.VoucherName = name;
        voucher.Quantity = quantity;
        voucher.ValidFrom = clock.Now().addDays(-1);
        voucher.ValidTill = clock.Now().addDays(30);
        voucher.Content = "Your voucher";
        voucher.MaxVoucherPerMobile = 5;
        voucher.SerialPrefix = "EV";
        EXPECT_EQ(m_tools->GetVoucherManager().AddVoucher(voucher), 0);
        std::vector<CVoucher> all;
        m_tools->GetVoucherManager().GetAllVouchers(all);
        return all.back().VoucherID;
    }
    // Reads the voucher from the manager and not from the dialog; GetVoucher's result is not
    // checked, so an unknown ID yields a default CVoucher.
    CVoucher Stored(qint32 voucherID)
    {
        CVoucher voucher;
        m_tools->GetVoucherManager().GetVoucher(voucherID, voucher);
        return voucher;
    }
};

} // namespace

// Each case changes one field of a valid voucher; when several checks would fail, only the first
// check's message comes back, which the name-and-content case shows.
TEST(VoucherValidation, ChecksInOrder)
{
    const auto valid = [] {
        CVoucher voucher;
        voucher.VoucherName = "Spring";
        voucher.Content = "Here it is";
        voucher.Quantity = 10;
        voucher.ValidFrom = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        // Equal ends are accepted, and moving ValidFrom one second later is already rejected, so
        // the period check is strict only past equality.
        voucher.ValidTill = voucher.ValidFrom;
        voucher.MaxVoucherPerMobile = 1;
        return voucher;
    };
    struct Case
    {
        const char *name;
        // Status and type are passed to ValidateVoucher apart from the voucher, so each case gets
        // them by reference; -1 is what the cases use for no selection.
        std::function<void(CVoucher &, int &status, int &type)> change;
        const char *message;
    };
    const std::vector<Case> cases{
        {"valid, the same moment for both ends", [](CVoucher &, int &, int &) {}, ""},
        {"no name before no content",
         [](CVoucher &v, int &, int &) {
             v.VoucherName.clear();
             v.Content.clear();
         },
         "Please enter a voucher name!"},
        {"no content", [](CVoucher &v, int &, int &) { v.Content.clear(); },
         "eVoucher content cannot be empty!"},
        {"no status", [](CVoucher &, int &status, int &) { status = -1; },
         "Please select a valid status!"},
        {"no message type", [](CVoucher &, int &, int &type) { type = -1; },
         "Please select a valid message type!"},
        {"no quantity", [](CVoucher &v, int &, int &) { v.Quantity = 0; },
         "Quantity of voucher must be more than zero!"},
        {"from after till", [](CVoucher &v, int &, int &) { v.ValidFrom = v.ValidFrom.addSecs(1); },
         "Valid period is not acceptable!"},
        {"no limit per person", [](CVoucher &v, int &, int &) { v.MaxVoucherPerMobile = 0; },
         "Maximum voucher per person must be more than zero!"},
        {"negative limit", [](CVoucher &v, int &, int &) { v.MaxVoucherPerMobile = -3; },
         "Maximum voucher per person must be more than zero!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVoucher voucher = valid();
        int status = 0;
        int type = 0;
        c.change(voucher, status, type);
        QString message;
        // An empty expected message means the voucher passes with 0 and the message stays empty;
        // any other message means a return of 1.
        EXPECT_EQ(CVoucherDlg::ValidateVoucher(voucher, status, type, message), *c.message ? 0 : 1);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
    }
}

TEST_F(VoucherDlgTest, AddingRightAfterOpeningNeedsAQuantityWhichClearingGives)
{
    // The two defaults differ on purpose: 2 from General.ini on opening, 1 from EIM.ini on
    // clearing, so the combo index shows which source was used.
    SetGeneral("HTTPSMS", "DefaultDevice", "2");
    StartInterfaces({"GSMTerminalManager"}, "DefaultDCS=1\n");
    CVoucherDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.findChild<QComboBox *>("messageTypeCombo")->currentIndex(), 2)
        << "opening takes General.ini DefaultDevice";
    // No voucher is selected yet, so the claimed list stays hidden.
    EXPECT_FALSE(dialog.ClaimedList()->isVisible());
    Fill(dialog, "Spring", "Your voucher <serial>");
    ClickOn(dialog, "addButton");
    // The freshly opened form has no usable quantity, and validation stops at its first error, so
    // exactly one box is shown.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Quantity of voucher must be more than zero!");
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in adding voucher");

    // Clearing fills the defaults: quantity 1000, a limit of one per person and the message type
    // from DefaultDCS.
    ClickOn(dialog, "clearButton");
    EXPECT_EQ(Text(dialog, "quantityEdit"), "1000");
    EXPECT_EQ(Text(dialog, "maxPerPersonEdit"), "1");
    EXPECT_EQ(dialog.findChild<QComboBox *>("messageTypeCombo")->currentIndex(), 1)
        << "clearing takes EIM.ini DefaultDCS";
    Fill(dialog, "Spring", "Your voucher");
    ClickOn(dialog, "addButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "New voucher added!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Add Voucher");
    ASSERT_EQ(dialog.Vouchers().size(), 1u);
    const CVoucher stored = dialog.Vouchers()[0];
    EXPECT_EQ(stored.Quantity, 1000);
    // A new voucher's current serial number starts at 1.
    EXPECT_EQ(stored.CurNum, 1);
    EXPECT_EQ(stored.DCS, 1);
    // Both date edits start at now, and equal ends make a valid one-day period.
    EXPECT_EQ(stored.ValidFrom, clock.Now()) << "both ends now: one day is a valid period";

    Fill(dialog, "Autumn", "Later");
    // From is moved a day past till, which is still now, so the period check fails and nothing is
    // stored.
    dialog.findChild<QDateTimeEdit *>("fromDate")->setDateTime(clock.Now().addDays(1));
    ClickOn(dialog, "addButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Valid period is not acceptable!");
    EXPECT_EQ(dialog.Vouchers().size(), 1u);
}

TEST_F(VoucherDlgTest, UpdateKeepsTheCurrentSerialNumberAndDeleteTakesTheIssuedOnes)
{
    StartInterfaces();
    const qint32 id = AddVoucher("Spring");
    // One claim moves the current serial number from 1 to 2.
    ASSERT_EQ(m_tools->GetVoucherManager().ClaimVoucher(id, "+6591000001", ""), 0);
    ASSERT_EQ(Stored(id).CurNum, 2);
    CVoucherDlg dialog;
    dialog.show();
    Select(dialog, "Spring");
    EXPECT_EQ(Text(dialog, "curNumEdit"), "2");
    EXPECT_TRUE(dialog.ClaimedList()->isVisible());
    // Selecting a voucher shows the claimed list, but rows appear only after Retrieve is clicked.
    EXPECT_EQ(dialog.ClaimedList()->model()->rowCount(), 0) << "empty until retrieved";
    TypeInto(dialog, "quantityEdit", "50");
    ClickOn(dialog, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Voucher updated!");
    EXPECT_EQ(Stored(id).Quantity, 50);
    // The dialog showed 2 in curNumEdit, and the update leaves it at 2, so the next claim cannot
    // reuse a serial number already issued.
    EXPECT_EQ(Stored(id).CurNum, 2);

    Select(dialog, "Spring");
    // The confirmation that follows the delete is answered OK, and any other question, such as
    // whether to delete, is answered Yes.
    m_driver.AnswerMessageBox("Voucher deleted!", QMessageBox::Ok);
    m_driver.SetDefaultAnswer(QMessageBox::Yes);
    ClickOn(dialog, "deleteButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Voucher deleted!");
    EXPECT_TRUE(dialog.Vouchers().empty());
    std::vector<CVoucherItem> items;
    // GetVoucherItems still succeeds with 0 but finds no items: deleting the voucher also removed
    // the issued serial numbers.
    ASSERT_EQ(m_tools->GetVoucherManager().GetVoucherItems(id, items), 0);
    EXPECT_TRUE(items.empty());
}

TEST_F(VoucherDlgTest, RetrievalNamesTheClaimants)
{
    StartInterfaces();
    AddContact("Ann Tan", "+6591000001");
    const qint32 id = AddVoucher("Spring");
    // Two rows with the same name are why the row is picked by the voucher ID stored in
    // Qt::UserRole.
    AddVoucher("Spring"); // a second voucher of the same name: its own row
    ASSERT_EQ(m_tools->GetVoucherManager().ClaimVoucher(id, "+6591000001", ""), 0);
    // The clock moves one hour between claims, so the two rows differ by one hour in their claim
    // time.
    clock.AdvanceSecs(3600);
    // This number is in no contact, so its name column stays empty.
    ASSERT_EQ(m_tools->GetVoucherManager().ClaimVoucher(id, "+6599999999", ""), 0);
    CVoucherDlg dialog;
    dialog.show();
    auto *list = dialog.findChild<QListWidget *>("voucherList");
    ASSERT_EQ(list->count(), 2);
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toInt() == id)
            list->setCurrentRow(row);
    ClickOn(dialog, "retrieveButton");
    const QAbstractItemModel *claimed = dialog.ClaimedList()->model();
    ASSERT_EQ(claimed->rowCount(), 2);
    const auto row = [claimed](int r) {
        QStringList cells;
        // The columns are serial, mobile number, contact name and claim time.
        for (int column = 0; column < 4; ++column)
            cells << claimed->index(r, column).data().toString();
        return cells;
    };
    EXPECT_EQ(row(0),
              (QStringList{"EV000001", "+6591000001", "Ann Tan", "December 12, 2026 09:30:15"}));
    EXPECT_EQ(row(1), (QStringList{"EV000002", "+6599999999", "", "December 12, 2026 10:30:15"}));
    vexa::test::SavePicture(dialog, "arsui_voucher_dialog.png");
}

TEST_F(VoucherDlgTest, AFailedStoreIsReportedAndTheFormStays)
{
    CVoucherDlg dialog;
    dialog.show();
    ClickOn(dialog, "clearButton");
    Fill(dialog, "Lost", "Never stored");
    // The data source is broken only after the form is valid, so the add passes validation and
    // then fails in the store.
    BreakMainDataSource();
    ClickOn(dialog, "addButton");
    EXPECT_FALSE(m_driver.MessageBoxTexts().contains("New voucher added!"));
    EXPECT_TRUE(m_driver.MessageBoxTexts().join('\n').contains("The voucher could not be added"));
    // The form keeps what was typed, so the user can try again.
    EXPECT_EQ(Text(dialog, "nameEdit"), "Lost");
}

TEST_F(VoucherDlgTest, TheToolsMenuOpensIt)
{
    // A standalone view is enough to build the menus.
    CVexaView view(CResourceHandler::Standalone, {});
    QMenuBar menus;
    view.BuildMenus(menus, {});
    QMenu *tools = menus.findChild<QMenu *>("menuTools");
    ASSERT_TRUE(tools);
    QAction *command = nullptr;
    for (QAction *action : tools->actions())
        if (action->text() == "eVoucher System")
            command = action;
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());
    // The handler runs on the next CVoucherDlg shown, and reject closes it, so trigger returns to
    // the test.
    m_driver.OnNextDialog<CVoucherDlg>([](CVoucherDlg &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "eVoucher Management System");
        dialog.reject();
    });
    command->trigger();
    // No action is left pending, so the dialog was actually opened by the menu command.
    EXPECT_EQ(m_driver.PendingActions(), 0);
}
