// The small address-book dialogs hand back exactly what was typed or chosen: a number text for
// the sending windows, one contact's UserID from a simple search.
#include "addrbkuifixture.h"
#include "ui/addressbook/delprogressdlg.h"
#include "ui/addressbook/entermobiledlg.h"
#include "ui/addressbook/searchuserdlg.h"
#include "ui/support/picture.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

using SmallAddressBookDialogs = vexa::test::AddrBkUiTest;

// Flattens the result table into one string per row with cells joined by "|", so a whole row such
// as "Ann Tan|+6591234567|Female|VIP" is checked in one comparison.
QStringList Rows(QWidget &dialog)
{
    QStringList rows;
    QAbstractItemModel *model = dialog.findChild<QTableView *>("resultList")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

TEST_F(SmallAddressBookDialogs, EnterMobileReturnsTheTextAsTyped)
{
    CEnterMobileDlg withHint;
    // The hint flag is set before show(), so the hint label appears.
    withHint.m_bShowHint = true;
    withHint.show();
    EXPECT_EQ(withHint.windowTitle(), "Enter Mobile Number");
    EXPECT_TRUE(withHint.findChild<QLabel *>("hintLabel")->isVisible());
    EXPECT_EQ(withHint.findChild<QLabel *>("hintLabel")->text(), "(Separate by commas)");
    // The leading blank, the spaces around the commas and the non-digit are all kept: the dialog
    // neither trims nor checks the text.
    TypeInto(withHint, "mobileEdit", " 9123, 9456 ,x");
    vexa::test::SavePicture(withHint, "enter-mobile-number.png");
    withHint.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(withHint.result(), QDialog::Accepted);
    EXPECT_EQ(withHint.m_strMobile, " 9123, 9456 ,x");

    CEnterMobileDlg plain;
    // A preset value must survive Cancel; the 9999 typed afterwards is discarded.
    plain.m_strMobile = "kept";
    plain.show();
    EXPECT_FALSE(plain.findChild<QLabel *>("hintLabel")->isVisible());
    TypeInto(plain, "mobileEdit", "9999");
    plain.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(plain.m_strMobile, "kept") << "Cancel leaves it";

    CEnterMobileDlg empty;
    empty.show();
    empty.accept();
    EXPECT_EQ(empty.m_strMobile, "") << "the opener decides what an empty text means";
}

TEST_F(SmallAddressBookDialogs, SearchAddressBookByNameOrMobile)
{
    // ContactInfoInt[0] = 1 appears in the results row as "Female", and ContactInfoStr[19] appears
    // as its last column, "VIP".
    Add("Ann Tan", "+6591234567", [](CUser &c) {
        c.ContactInfoInt[0] = 1;
        c.ContactInfoStr[19] = "VIP";
    });
    const long bob = Add("Bob Lim", "+6598765432");
    CSearchUserDlg dialog;
    dialog.show();
    auto *name = dialog.findChild<QLineEdit *>("nameEdit");
    auto *mobile = dialog.findChild<QLineEdit *>("mobileEdit");
    // Search by name (0) is the starting state, so only the name box takes input.
    EXPECT_EQ(dialog.m_nSearchBy, 0);
    EXPECT_TRUE(name->isEnabled());
    EXPECT_FALSE(mobile->isEnabled());

    // The upper-case "TAN" finds Ann Tan, so name matching ignores case; Bob Lim is not listed.
    TypeInto(dialog, "nameEdit", "TAN");
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Search Complete");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Search Completed!");
    EXPECT_EQ(Rows(dialog), QStringList({"Ann Tan|+6591234567|Female|VIP"}));
    vexa::test::SavePicture(dialog, "search-address-book.png");

    ClickOn(dialog, "byMobileRadio");
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(mobile->isEnabled());
    EXPECT_EQ(name->text(), "TAN") << "both keep their text";
    ClickOn(dialog, "searchButton");
    // The mobile box is still empty here, which is refused.
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Invalid Mobile Number");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please enter valid mobile number!");
    // "000" passes the check but matches no contact: the completion box still appears and the
    // earlier row is cleared.
    TypeInto(dialog, "mobileEdit", "000");
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Search Completed!");
    EXPECT_TRUE(Rows(dialog).isEmpty()) << "nothing found empties the list";
    // Part of Bob's number finds him alone.
    TypeInto(dialog, "mobileEdit", "98765");
    ClickOn(dialog, "searchButton");
    ASSERT_EQ(Rows(dialog).size(), 1);

    ClickOn(dialog, "byNameRadio");
    TypeInto(dialog, "nameEdit", "");
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Invalid Name");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please enter valid name!");

    auto *list = dialog.findChild<QTableView *>("resultList");
    // An invalid index, as from a double-click outside the rows, leaves the dialog open.
    dialog.OnDblclkResultList(QModelIndex());
    EXPECT_TRUE(dialog.isVisible()) << "beside the rows: nothing";
    // The refused name search left the table as the mobile search filled it, so row 0 is Bob;
    // double-clicking any cell of it accepts with his UserID.
    Q_EMIT list->doubleClicked(list->model()->index(0, 1));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nSelectedUserID, bob);

    CSearchUserDlg exited;
    exited.show();
    ClickOn(exited, "exitButton");
    EXPECT_EQ(exited.result(), QDialog::Rejected);
    // Exit gives Rejected and leaves m_nSelectedUserID at its starting 0.
    EXPECT_EQ(exited.m_nSelectedUserID, 0);
}

TEST_F(SmallAddressBookDialogs, DeleteProgressIsALabelAndABar)
{
    CDelProgressDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Delete Group");
    EXPECT_TRUE(dialog.m_label->text().isEmpty());
    dialog.m_progress->setValue(40);
    vexa::test::SavePicture(dialog, "delete-group-progress.png");
}
