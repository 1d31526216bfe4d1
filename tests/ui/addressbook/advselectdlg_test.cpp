// The advanced selection finds the recipients of campaigns and rules by their fields. A search
// must apply every filled criterion, send a choice as its position, return contacts in the order
// the user sees them, and its workbook must hold what the address book holds (apostrophes too),
// saying so only when the file was written.
#include "addrbkuifixture.h"
#include "core/debianpython.h"
#include "ui/support/picture.h"
#include "ui/widgets/messageboxcaption.h"
#include "ui/widgets/sortlistctrl.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using vexa::test::ClickOn;
using vexa::test::SaveAs;
using vexa::test::SetCriterion;

namespace {

// The four contacts cover the cases the searches need. Ann and Amy store choice 1 in
// ContactInfoInt[0], shown as "Female". Ben stores 0, shown as "Male". O'Brien leaves the choice
// unset and instead has a date of birth.
class AdvSelectDlgTest : public vexa::test::AddrBkUiTest
{
protected:
    void SetUp() override
    {
        AddrBkUiTest::SetUp();
        ann = Add("Ann", "+6511", [](CUser &c) { c.ContactInfoInt[0] = 1; });
        amy = Add("Amy", "+6512", [](CUser &c) { c.ContactInfoInt[0] = 1; });
        ben = Add("Ben", "+6513", [](CUser &c) { c.ContactInfoInt[0] = 0; });
        obrien = Add("O'Brien", "+6514", [](CUser &c) {
            // ContactInfoDate[0] appears as the Date Of Birth column, index 7 in the result list.
            c.ContactInfoDate[0] = QDateTime(QDate(2014, 3, 5), QTime(9, 0));
        });
    }
    // Mode 2 is the selection mode most tests use. The search-mode test passes 1, which disables
    // both select buttons. The dialog is shown so clicks, key presses and lookups by object name
    // act on a visible window.
    std::unique_ptr<CAdvSelectDlg> Open(quint8 mode = 2)
    {
        auto dialog = std::make_unique<CAdvSelectDlg>();
        dialog->SetMode(mode);
        dialog->resize(900, 620);
        dialog->show();
        return dialog;
    }
    static CSortListCtrl *Results(CAdvSelectDlg &dialog)
    {
        return dialog.findChild<CSortListCtrl *>("resultList");
    }
    // The found contacts' names as the list shows them.
    static QStringList Found(CAdvSelectDlg &dialog)
    {
        // Reads the model row by row in display order. After a column sort, this gives the sorted
        // order rather than the engine's order.
        QStringList names;
        QAbstractItemModel *shown = Results(dialog)->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            names << shown->index(row, 0).data().toString();
        return names;
    }
    static std::vector<long> ResultIDs(const CAdvSelectDlg &dialog)
    {
        std::vector<long> ids;
        // Every returned recipient must be a contact. The IDs keep the order m_results holds them
        // in, which is what the order checks compare.
        for (const CRecipient &result : dialog.m_results) {
            EXPECT_EQ(result.RecipientType, CRecipient::Contact);
            ids.push_back(result.RecipientID);
        }
        return ids;
    }
    static QString Count(CAdvSelectDlg &dialog)
    {
        return dialog.findChild<QLabel *>("countLabel")->text();
    }

    long ann = 0, amy = 0, ben = 0, obrien = 0;
};

} // namespace

TEST_F(AdvSelectDlgTest, NoCriteriaFindsEveryContact)
{
    auto dialog = Open();
    // The count label stays blank until the first search fills it.
    EXPECT_EQ(Count(*dialog), "");
    ClickOn(*dialog, "searchButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Advanced Contact Search");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Search Completed!");
    EXPECT_EQ(Count(*dialog), "[4 contacts found.]");
    // With no criteria every contact matches, in the order they were added.
    EXPECT_EQ(ResultIDs(*dialog), (std::vector<long>{ann, amy, ben, obrien})) << "engine order";
    EXPECT_EQ(Found(*dialog), QStringList({"Ann", "Amy", "Ben", "O'Brien"}));
    QAbstractItemModel *shown = Results(*dialog)->model();
    // The list has 29 columns. The exported workbook has 30, adding Contact Group at the end.
    EXPECT_EQ(shown->columnCount(), 29) << "one column per field, searchable or not";
    EXPECT_EQ(shown->headerData(7, Qt::Horizontal).toString(), "Date Of Birth");
    // The list shows dates as "March 05, 2014", while the workbook uses "05 March 2014".
    EXPECT_EQ(shown->index(3, 7).data().toString(), "March 05, 2014");
    EXPECT_EQ(shown->index(0, 6).data().toString(), "Female");
    EXPECT_EQ(shown->index(3, 6).data().toString(), "") << "an unset choice";
    vexa::test::SavePicture(*dialog, "advanced-recipient-selection.png");
}

// The box after a search has a short text under a long caption: as the program shows it, it is
// wide enough for the caption.
TEST_F(AdvSelectDlgTest, TheSearchCompletedBoxShowsItsCaptionWhole)
{
    // Enabled before the search because the check compares the recorded box's width with the width
    // its caption needs.
    vexa::ui::FitMessageBoxCaptions();
    auto dialog = Open();
    ClickOn(*dialog, "searchButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    const vexa::test::SeenMessageBox &box = m_driver.MessageBoxes()[0];
    EXPECT_GE(box.picture.width(), vexa::ui::CaptionWidth(box.caption));
    vexa::test::SavePicture(box.picture, "advanced-search-completed.png");
}

TEST_F(AdvSelectDlgTest, CriteriaOnOneFieldAllApply)
{
    auto dialog = Open();
    // Rows 0 and 2 stay empty. Row 1 keeps Ann and Amy, row 3 keeps only names ending in n,
    // leaving Ann. Row 4 has a field but no search type, so it adds no condition.
    SetCriterion(*dialog, 1, "Full Name", "Begin With", "A");
    SetCriterion(*dialog, 3, "Full Name", "End With", "n");
    SetCriterion(*dialog, 4, "Email", ""); // no search type: left out
    dialog->FindContacts();
    EXPECT_EQ(Found(*dialog), QStringList({"Ann"}));
    EXPECT_EQ(Count(*dialog), "[1 contacts found.]");
}

TEST_F(AdvSelectDlgTest, AChoiceIsSentAsItsPositionAndEmptyAsMinusOne)
{
    auto dialog = Open();
    // "Female" is position 1 in the choice list, matching the 1 stored for Ann and Amy.
    SetCriterion(*dialog, 1, "Gender", "Includes", "Female");
    dialog->FindContacts();
    EXPECT_EQ(Found(*dialog), QStringList({"Ann", "Amy"}));
    SetCriterion(*dialog, 1, "Gender", "Includes", "Male");
    dialog->FindContacts();
    EXPECT_EQ(Found(*dialog), QStringList({"Ben"})) << "Male is position 0";
    // An empty choice is sent as -1. It finds only the unset O'Brien; sending position 0 would
    // have found Ben instead.
    SetCriterion(*dialog, 1, "Gender", "Includes", "");
    dialog->FindContacts();
    EXPECT_EQ(Found(*dialog), QStringList({"O'Brien"})) << "-1 finds the unset, not Male";
}

TEST_F(AdvSelectDlgTest, ChoosingAnotherFieldEmptiesOnlyTheSearchType)
{
    auto dialog = Open();
    SetCriterion(*dialog, 2, "Full Name", "Contains", "Bri");
    QComboBox *type = dialog->CriterionCombo(2, CAdvSelectDlg::SearchTypeCol);
    // Full Name is a text field, so the type list holds the eight text search types.
    EXPECT_EQ(type->count(), 8) << "the text search types";
    QComboBox *field = dialog->CriterionCombo(2, CAdvSelectDlg::FieldNameCol);
    // Changing the field clears the chosen search type but keeps the typed parameter "Bri".
    field->setCurrentIndex(field->findText("Email"));
    EXPECT_EQ(dialog->CriterionText(2, CAdvSelectDlg::SearchTypeCol), "");
    EXPECT_EQ(dialog->CriterionText(2, CAdvSelectDlg::ParameterCol), "Bri");

    // A choice field narrows the types to Includes and Excludes, and turns the parameter cell into
    // a combo of its options.
    field->setCurrentIndex(field->findText("SMS Subscription"));
    QStringList types;
    for (int i = 0; i < type->count(); ++i)
        types << type->itemText(i);
    EXPECT_EQ(types, QStringList({"Includes", "Excludes"}));
    QComboBox *choices = dialog->CriterionCombo(2, CAdvSelectDlg::ParameterCol);
    ASSERT_TRUE(choices);
    QStringList options;
    for (int i = 0; i < choices->count(); ++i)
        options << choices->itemText(i);
    EXPECT_EQ(options, QStringList({"YES", "NO"}));

    // A date field offers eight date types starting with "Is Today", and the parameter becomes a
    // plain text cell again.
    field->setCurrentIndex(field->findText("Date Added"));
    EXPECT_EQ(type->count(), 8);
    EXPECT_EQ(type->itemText(0), "Is Today");
    EXPECT_FALSE(dialog->CriterionCombo(2, CAdvSelectDlg::ParameterCol)) << "a text cell again";

    // Clear empties every cell of row 2. The type combo keeps its eight items, because only its
    // text is cleared.
    ClickOn(*dialog, "clearCriteriaButton");
    for (int column = 0; column < CAdvSelectDlg::CriteriaCols; ++column)
        EXPECT_EQ(dialog->CriterionText(2, column), "");
    EXPECT_EQ(type->count(), 8) << "the options stay";
}

TEST_F(AdvSelectDlgTest, SearchModeEndsOnlyByDoubleClick)
{
    auto dialog = Open(1);
    EXPECT_FALSE(dialog->findChild<QPushButton *>("selectAllButton")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton *>("selectedContactsButton")->isEnabled());
    dialog->FindContacts();
    // An invalid index, as from a double click outside any row, leaves the dialog open.
    dialog->OnResultDblClk(QModelIndex());
    EXPECT_TRUE(dialog->isVisible()) << "a double click beside the rows does nothing";
    // Unsorted row 2 is Ben. The column clicked does not matter, because the whole row's contact
    // is taken and becomes the only result.
    Q_EMIT Results(*dialog)->doubleClicked(Results(*dialog)->model()->index(2, 3));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_selectedUserID, ben);
    EXPECT_EQ(ResultIDs(*dialog), std::vector<long>{ben});

    auto selection = Open(2);
    selection->FindContacts();
    // Row 0 is Ann, so selection mode also accepts a single contact on double click.
    Q_EMIT Results(*selection)->doubleClicked(Results(*selection)->model()->index(0, 0));
    EXPECT_EQ(selection->m_selectedUserID, ann) << "selection mode takes a double click too";
    EXPECT_EQ(ResultIDs(*selection), std::vector<long>{ann});
}

TEST_F(AdvSelectDlgTest, SelectAllReturnsTheLastSearch)
{
    auto fresh = Open();
    // Select All before any search still accepts, returning an empty list.
    ClickOn(*fresh, "selectAllButton");
    EXPECT_EQ(fresh->result(), QDialog::Accepted);
    EXPECT_TRUE(fresh->m_results.empty());

    auto dialog = Open();
    SetCriterion(*dialog, 1, "Full Name", "Begin With", "A");
    dialog->FindContacts();
    // Clearing empties the list but not the label, which still shows the two found by "Begin With
    // A".
    ClickOn(*dialog, "clearEntriesButton");
    EXPECT_TRUE(Found(*dialog).isEmpty());
    EXPECT_EQ(Count(*dialog), "[2 contacts found.]") << "the count stays";
    dialog->FindContacts();
    // The same criteria are still set, so the search refills Ann and Amy. Return in the list then
    // accepts with both, in list order.
    QTest::keyClick(Results(*dialog), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << "Enter in the list ends like Select All";
    EXPECT_EQ(ResultIDs(*dialog), (std::vector<long>{ann, amy}));
}

TEST_F(AdvSelectDlgTest, SelectedContactsComeInTheSortedOrder)
{
    auto dialog = Open();
    dialog->FindContacts();
    CSortListCtrl *list = Results(*dialog);
    // The first click sorts descending and the second ascending.
    list->OnColumnClick(0); // descending: O'Brien, Ben, Ann, Amy
    list->OnColumnClick(0); // ascending: Amy, Ann, Ben, O'Brien
    EXPECT_EQ(Found(*dialog), QStringList({"Amy", "Ann", "Ben", "O'Brien"}));
    // Row 3 (O'Brien) is selected before row 0 (Amy), yet the results follow display order: Amy
    // first, then O'Brien.
    list->selectionModel()->select(list->model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ClickOn(*dialog, "selectedContactsButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ResultIDs(*dialog), (std::vector<long>{amy, obrien}));

    auto none = Open();
    none->FindContacts();
    // A search with no row selected still accepts, with no results.
    ClickOn(*none, "selectedContactsButton");
    EXPECT_EQ(none->result(), QDialog::Accepted);
    EXPECT_TRUE(none->m_results.empty());
}

TEST_F(AdvSelectDlgTest, DateColumnsSortAsDates)
{
    // Dee's 1 December 2013 is earlier than O'Brien's 5 March 2014. A descending date sort
    // therefore puts O'Brien first, while a text sort on the shown month names would put
    // "December…" behind "March…".
    Add("Dee", "", [](CUser &c) { c.ContactInfoDate[0] = QDateTime(QDate(2013, 12, 1), QTime()); });
    auto dialog = Open();
    dialog->FindContacts();
    Results(*dialog)->OnColumnClick(7); // Date Of Birth, descending
    EXPECT_EQ(Found(*dialog).mid(0, 2), QStringList({"O'Brien", "Dee"}))
        << "March 2014 after December 2013, though \"D\" sorts before \"M\"";
}

TEST_F(AdvSelectDlgTest, ExportWritesTheFoundContactsToAWorkbook)
{
    // Two groups for O'Brien, so the workbook's group cell has to join more than one name.
    AddGroup("A", {obrien});
    AddGroup("B", {obrien});
    QTemporaryDir dir;
    const QString path = dir.filePath("found.xlsx");
    auto dialog = Open();
    dialog->FindContacts();
    m_driver.OnNextDialog<QFileDialog>([&](QFileDialog &chooser) {
        // The chooser must offer the workbook filter first and be a save dialog before the test
        // saves to path.
        EXPECT_EQ(chooser.nameFilters(), QStringList({"Excel Files (*.xlsx)", "All Files (*)"}));
        EXPECT_EQ(chooser.acceptMode(), QFileDialog::AcceptSave);
        SaveAs(chooser, path);
    });
    ClickOn(*dialog, "exportButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Export Address Book");
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "Address Book exported successfully!");

    QByteArray errors;
    // Reads Sheet1 back as JSON rows; any error text from the reader goes into errors.
    const QJsonArray rows = vexa::test::OpenpyxlRows(path, "Sheet1", &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    // One header row plus the four contacts.
    ASSERT_EQ(rows.size(), 5);
    const QJsonArray header = rows[0].toArray();
    // 29 field columns plus Contact Group at index 29.
    ASSERT_EQ(header.size(), 30);
    EXPECT_EQ(header[0].toString(), "Full Name");
    EXPECT_EQ(header[28].toString(), "Remarks 5");
    EXPECT_EQ(header[29].toString(), "Contact Group");
    const QJsonArray ann = rows[1].toArray();
    EXPECT_EQ(ann[0].toString(), "Ann");
    EXPECT_EQ(ann[6].toString(), "Female");
    EXPECT_EQ(ann[29].toString(), "") << "in no group";
    const QJsonArray brien = rows[4].toArray();
    EXPECT_EQ(brien[0].toString(), "O'Brien") << "the apostrophe is kept";
    EXPECT_EQ(brien[7].toString(), "05 March 2014");
    // Each group name is followed by a semicolon, so groups A and B give "A;B;".
    EXPECT_EQ(brien[29].toString(), "A;B;");
}

TEST_F(AdvSelectDlgTest, ExportFailureShowsTheWritersError)
{
    auto dialog = Open();
    dialog->FindContacts();
    // The folder in this path does not exist, so writing has to fail. The export adds ".xlsx", and
    // the error text must name "found.xlsx".
    const QString path = m_folder.File("missing-folder/found");
    m_driver.OnNextDialog<QFileDialog>([&](QFileDialog &chooser) { SaveAs(chooser, path); });
    ClickOn(*dialog, "exportButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Export Address Book");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    EXPECT_NE(m_driver.MessageBoxes()[0].text, "Address Book exported successfully!");
    EXPECT_TRUE(m_driver.MessageBoxes()[0].text.contains("found.xlsx"))
        << m_driver.MessageBoxes()[0].text.toStdString();

    // Another name still gets a workbook, not a text file split by the sheet's name.
    m_driver.OnNextDialog<QFileDialog>(
        [&](QFileDialog &chooser) { SaveAs(chooser, m_folder.File("report.txt")); });
    // "report.txt" becomes "report.txt.xlsx", and no file named report.txt is written.
    ClickOn(*dialog, "exportButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Address Book exported successfully!");
    EXPECT_TRUE(QFile::exists(m_folder.File("report.txt.xlsx")));
    EXPECT_FALSE(QFile::exists(m_folder.File("report.txt")));
}
