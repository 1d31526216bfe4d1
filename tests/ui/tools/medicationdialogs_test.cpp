// The medication desk is where a clinic finds what it dispensed to whom. The list must show
// exactly the period, record type and patient asked for (the patient by contact, never a
// namesake's), the editor must store one record however often Save is pressed and keep every
// item it was opened with, and the name list must keep its buttons to what the selection allows.
#include "accountsdeskfixture.h"
#include "ui/shell/vexaview.h"
#include "ui/support/contextmenu.h"
#include "ui/support/pdftext.h"
#include "ui/support/picture.h"
#include "ui/tools/accountsdlg.h"
#include "ui/tools/addmeddlg.h"
#include "ui/tools/medicationdlg.h"
#include "ui/tools/meditemdlg.h"
#include "ui/widgets/printjob.h"
#include "ui/widgets/sortlistctrl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

using vexa::test::ChooseFromRowMenu;
using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

QDateTime Today(int h, int m)
{
    return QDateTime(QDate(2026, 3, 12), QTime(h, m));
}

// Fixture for the medication desk, built on the accounts desk fixture. Before each test it writes
// the letterhead settings, opens two appointment books and three patients, two of whom share a
// name, and adds three names: two of type Medication and one of type X-Ray. It also sends every
// print to a PDF file in a temporary directory.
class MedicationDeskTest : public AccountsDeskTest
{
protected:
    // Each step depends on the one before it. The dialogs read the settings, books, patients and
    // names when they open, so all of these must exist before any test builds a dialog.
    void SetUp() override
    {
        AccountsDeskTest::SetUp();
        WriteSettings("[LetterHead]\r\nCompanyName=Bright Smile Dental\r\n"
                      "AddrName=1 Orchard Road\r\n");
        // The books keep this order. Choosing "Dr Lee" in the editor is expected to store
        // ApptBookID 2.
        StartBooks({"Dr Tan", "Dr Lee"});
        // The two "Tan Ah Kow" contacts differ only by NRIC and UserID. Because of that,
        // PatientIDs("Tan Ah Kow") returns two ids, which the namesake test needs.
        StartPatients({{"Tan Ah Kow", "S1234567A"},
                       {"Lim Bee Leng", "S7654321B"},
                       {"Tan Ah Kow", "S9999999Z"}});
        // The name list dialog shows these sorted by text as Amoxil, Chest PA, Panadol. The
        // editor's name cells offer only the names whose type matches the record's type.
        m_panadol = AddName("Panadol", CMedDescEntity::Medication);
        m_amoxil = AddName("Amoxil", CMedDescEntity::Medication);
        m_chest = AddName("Chest PA", CMedDescEntity::XRay);
        // PDF output lets Printed() read the label text back from printed.pdf after a print.
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_dir.filePath("printed.pdf"));
    }

    CMedicationManager &Engine() { return Tools().GetMedicationManager(); }
    // Adds a name with ID 0, so the engine assigns the ID. It expects 0 as the success code and
    // returns the MedicationID read from the entity after the call.
    qint32 AddName(const QString &text, quint8 type)
    {
        CMedDescEntity name{0, type, text};
        EXPECT_EQ(Engine().AddMedicationDesc(name), 0);
        return name.MedicationID;
    }
    // Sets only the item's name ID and quantity. Timing and the other fields keep their defaults.
    static CMedicationItemEntity Item(qint32 id, const QString &quantity)
    {
        CMedicationItemEntity item;
        item.MedicationItemID = id;
        item.Quantity = quantity;
        return item;
    }
    // The UserIDs of the patients of that name, in the order they were added.
    std::vector<qint32> PatientIDs(const QString &name)
    {
        std::vector<CUser> contacts;
        m_addressBook->GetAllContacts(contacts);
        std::vector<qint32> ids;
        for (const CUser &contact : contacts)
            if (contact.ContactInfoStr[0] == name)
                ids.push_back(qint32(contact.UserID));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Every record gets NRIC "S1234567A", whatever the patient. The first test therefore expects
    // Lim's row to show that NRIC, which proves the list shows the stored NRIC and not the
    // contact's. The items are moved in, and the ID that AddMedication writes back is returned.
    qint32 AddRecord(const QDateTime &when, qint32 patientID, const QString &patient, quint8 type,
                     std::vector<CMedicationItemEntity> items)
    {
        CMedicationEntity record;
        record.Date = when;
        record.PatientID = patientID;
        record.PatientName = patient;
        record.MedicationTypeID = type;
        record.NRIC = "S1234567A";
        record.items = std::move(items);
        EXPECT_EQ(Engine().AddMedication(record), 0);
        return record.MedicationRecordID;
    }
    // A Customized query from 2000 to 2100 covers every date the tests use. It reads the whole
    // store, whatever period the dialog has selected.
    std::vector<CMedicationEntity> Stored()
    {
        CMedicationQuery everything;
        everything.QueryType = CMedicationQuery::Customized;
        everything.FromDate = QDateTime(QDate(2000, 1, 1), QTime());
        everything.ToDate = QDateTime(QDate(2100, 1, 1), QTime());
        std::vector<CMedicationEntity> records;
        EXPECT_EQ(Engine().QueryMedications(everything, records), 0);
        return records;
    }

    // Looks the widget up by object name. The pointer is dereferenced as found, so the dialog must
    // create a child with exactly that name.
    static CSortListCtrl &List(QWidget &dialog)
    {
        return *dialog.findChild<CSortListCtrl *>("recordList");
    }
    // Each row of the record list as shown, its columns joined by " | ".
    static QStringList Rows(QWidget &dialog)
    {
        QStringList rows;
        const QAbstractItemModel *model = List(dialog).model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList columns;
            for (int column = 0; column < model->columnCount(); ++column)
                columns << model->index(row, column).data().toString();
            rows << columns.join(" | ");
        }
        return rows;
    }
    static QComboBox &Combo(QWidget &dialog, const char *name)
    {
        return *dialog.findChild<QComboBox *>(name);
    }
    static QTableWidget &Grid(QWidget &editor)
    {
        return *editor.findChild<QTableWidget *>("itemGrid");
    }
    // An ASSERT failure here returns from this helper only. The calling test goes on, with the
    // combo left unchanged.
    static void Choose(QComboBox &combo, const QString &entry)
    {
        const int index = combo.findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        combo.setCurrentIndex(index);
    }
    // Writes the cell item's text directly, without opening an editor. The cell must already hold
    // an item.
    static void Type(QTableWidget &grid, int row, int column, const QString &text)
    {
        grid.item(row, column)->setText(text);
    }
    // Opens the cell's list, as a click does, and picks the entry; the texts the list offers.
    static QStringList ChooseInCell(QTableWidget &grid, int row, int column, const QString &entry)
    {
        QTableWidgetItem *cell = grid.item(row, column);
        const QModelIndex index = grid.model()->index(row, column);
        grid.setCurrentItem(cell); // opens the cell's editor, as every edit trigger is on
        // Some cells do not open an editor just by becoming current; editItem forces the editor
        // open for those.
        if (!grid.indexWidget(index))
            grid.editItem(cell);
        // The cell's editor must be a QComboBox. For any other editor the helper reports a failure
        // and returns an empty list.
        auto *box = qobject_cast<QComboBox *>(grid.indexWidget(index));
        if (!box) {
            ADD_FAILURE() << "no list opened in the cell";
            return {};
        }
        QStringList offered;
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        // An empty entry only collects the offered texts and leaves the current choice as it is.
        if (!entry.isEmpty()) {
            EXPECT_GE(box->findText(entry), 0) << entry.toStdString();
            box->setCurrentIndex(box->findText(entry));
        }
        // Emitting commitData and then closeEditor through the column's delegate does what the
        // view does when an edit ends. Without commitData the chosen text never reaches the cell.
        // The grid must have a delegate set for this column.
        QAbstractItemDelegate *delegate = grid.itemDelegateForColumn(column);
        Q_EMIT delegate->commitData(box);
        Q_EMIT delegate->closeEditor(box);
        return offered;
    }
    vexa::test::PdfText Printed() { return vexa::test::ReadPdfText(m_dir.filePath("printed.pdf")); }

    // Name IDs assigned in SetUp. The item checks compare stored MedicationItemIDs against these.
    qint32 m_panadol = 0, m_amoxil = 0, m_chest = 0;
    QTemporaryDir m_dir;
    QPrinter m_printer{QPrinter::HighResolution};
    // Built from m_printer, which is why m_printer is declared above it. Printouts() lists each
    // print job started while this object exists.
    vexa::ui::ScopedDirectPrinting m_direct{m_printer};
};

TEST_F(MedicationDeskTest, OpeningListsTodaysRecordsOfEveryTypeAndPatient)
{
    const qint32 tan = PatientIDs("Tan Ah Kow")[0];
    const qint32 lim = PatientIDs("Lim Bee Leng")[0];
    // Amoxil has an empty quantity, so the summary ends "Amoxil: " with nothing after the colon.
    AddRecord(Today(9, 5), tan, "Tan Ah Kow", 0, {Item(m_panadol, "10"), Item(m_amoxil, "")});
    AddRecord(Today(11, 0), lim, "Lim Bee Leng", 1, {Item(m_chest, "2 films")});
    // Dated 11 March, outside today. Only the later month and custom searches bring this record
    // in.
    AddRecord(QDateTime(QDate(2026, 3, 11), QTime(9, 0)), tan, "Tan Ah Kow", 0,
              {Item(m_panadol, "yesterday")});

    CMedicationDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Medication / X-Ray Records");
    // Rows run by time, and each row has five fields. The date is written as "March 12, 2026
    // 09:05:00", then come the patient name, the stored NRIC and the type name. The description
    // joins each item as "name: quantity" with ", ".
    EXPECT_EQ(Rows(dialog),
              (QStringList{"March 12, 2026 09:05:00 | Tan Ah Kow | S1234567A | Medication | "
                           "Panadol: 10, Amoxil: ",
                           "March 12, 2026 11:00:00 | Lim Bee Leng | S1234567A | X-Ray | "
                           "Chest PA: 2 films"}));
    const QAbstractItemModel &model = *List(dialog).model();
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Date", "Patient Name", "NRIC", "Type", "Description"}));
    EXPECT_EQ(List(dialog).columnWidth(4), 220);
    EXPECT_EQ(List(dialog).palette().color(QPalette::Base), QColor(250, 254, 175));
    EXPECT_TRUE(dialog.findChild<QRadioButton *>("todayRadio")->isChecked());
    EXPECT_FALSE(dialog.findChild<QDateEdit *>("fromDateEdit")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QDateEdit *>("toDateEdit")->isEnabled());
    EXPECT_EQ(Combo(dialog, "recordTypeCombo").currentText(), "All");
    // No patient is chosen at first. The combo holds one entry per contact, so both namesakes
    // appear.
    EXPECT_EQ(Combo(dialog, "patientCombo").currentIndex(), -1);
    EXPECT_EQ(Combo(dialog, "patientCombo").count(), 3);
    vexa::test::SavePicture(dialog, "medication-dialog.png");

    // The period radios switch the date edits. Custom enables them, and choosing month turns them
    // off again.
    dialog.findChild<QRadioButton *>("customRadio")->setChecked(true);
    EXPECT_TRUE(dialog.findChild<QDateEdit *>("fromDateEdit")->isEnabled());
    dialog.findChild<QRadioButton *>("monthRadio")->setChecked(true);
    EXPECT_FALSE(dialog.findChild<QDateEdit *>("toDateEdit")->isEnabled());
    // The month covers 11 and 12 March, so all three records are listed.
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(Rows(dialog).size(), 3);

    // A name deleted from the list leaves its items out of the summary.
    ASSERT_EQ(Engine().DeleteMedicationDesc(m_amoxil), 0);
    ClickOn(dialog, "searchButton");
    EXPECT_TRUE(Rows(dialog)[0].endsWith("| Medication | Panadol: 10"))
        << Rows(dialog)[0].toStdString();
    EXPECT_TRUE(m_driver.MessageBoxes().empty());

    // The first click on "Date" sorts descending as date-times: April before March, which as
    // text would come first.
    AddRecord(QDateTime(QDate(2026, 4, 1), QTime(8, 0)), lim, "Lim Bee Leng", 0, {});
    dialog.findChild<QRadioButton *>("customRadio")->setChecked(true);
    dialog.findChild<QDateEdit *>("fromDateEdit")->setDate(QDate(2026, 3, 1));
    dialog.findChild<QDateEdit *>("toDateEdit")->setDate(QDate(2026, 4, 30));
    ClickOn(dialog, "searchButton");
    // Calls the list's column click handler directly, as a click on the "Date" header would.
    List(dialog).OnColumnClick(0);
    const QStringList sorted = Rows(dialog);
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_TRUE(sorted[0].startsWith("April 01, 2026 08:00:00")) << sorted[0].toStdString();
    EXPECT_TRUE(sorted[3].startsWith("March 11, 2026 09:00:00")) << sorted[3].toStdString();
}

TEST_F(MedicationDeskTest, SearchRefusesAReversedPeriodAndATypedRecordType)
{
    AddRecord(Today(9, 0), PatientIDs("Tan Ah Kow")[0], "Tan Ah Kow", 0, {});
    CMedicationDlg dialog;
    dialog.show();
    // This is the baseline the refused searches must leave unchanged.
    const QStringList shown = Rows(dialog);
    ASSERT_EQ(shown.size(), 1);

    dialog.findChild<QRadioButton *>("customRadio")->setChecked(true);
    // A start of 13 March lies after the end date, so the first search is refused with the date
    // message.
    dialog.findChild<QDateEdit *>("fromDateEdit")->setDate(QDate(2026, 3, 13));
    ClickOn(dialog, "searchButton");
    dialog.findChild<QDateEdit *>("fromDateEdit")->setDate(QDate(2026, 3, 1));
    // The start is valid again. The typed record type matches no entry, so the second search is
    // refused for the type instead.
    Combo(dialog, "recordTypeCombo").setEditText("Everything");
    ClickOn(dialog, "searchButton");

    // Exactly two boxes appear, both Warning with the same caption. Neither refused search reloads
    // the list.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              (QStringList{"End date should be greater than Start Date!",
                           "Please select a valid record type!"}));
    for (const auto &box : m_driver.MessageBoxes()) {
        EXPECT_EQ(box.caption, "Invalid search parameters");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    EXPECT_EQ(Rows(dialog), shown) << "the list stays as it was";
}

// The search once compared the patient's name: a namesake's records showed, and a patient
// renamed in the address book lost the history.
TEST_F(MedicationDeskTest, ThePatientIsTheContactNotTheName)
{
    // The second Tan's records must never appear when the first Tan is chosen, and the reverse.
    const std::vector<qint32> tans = PatientIDs("Tan Ah Kow");
    ASSERT_EQ(tans.size(), 2u);
    AddRecord(Today(9, 0), tans[0], "Tan Ah Kow", 0, {});
    // This record is stored under the first Tan's UserID with a different name. It must still be
    // found when that contact is chosen.
    AddRecord(Today(10, 0), tans[0], "Tan A. K. (before renaming)", 1, {});
    AddRecord(Today(11, 0), tans[1], "Tan Ah Kow", 0, {});
    AddRecord(Today(12, 0), PatientIDs("Lim Bee Leng")[0], "Lim Bee Leng", 1, {});
    CMedicationDlg dialog;
    dialog.show();
    QComboBox &patients = Combo(dialog, "patientCombo");

    // Takes the fourth space-separated field of each row, which is the time. For "March 12, 2026
    // 09:00:00 | ..." the fields are "March", "12,", "2026" and "09:00:00", so index 3 gives
    // "09:00:00".
    const auto times = [&] {
        QStringList found;
        for (const QString &row : Rows(dialog))
            found << row.section(' ', 3, 3);
        return found;
    };
    // The patient combo holds each contact's UserID as item data. It is looked up here as a
    // qlonglong.
    patients.setCurrentIndex(patients.findData(qlonglong(tans[1])));
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(times(), QStringList{"11:00:00"});
    patients.setCurrentIndex(patients.findData(qlonglong(tans[0])));
    ClickOn(dialog, "searchButton");
    // Both records of the first Tan are listed, including the one saved under the old name.
    EXPECT_EQ(times(), (QStringList{"09:00:00", "10:00:00"}));
    Choose(Combo(dialog, "recordTypeCombo"), "X-Ray Records Only");
    ClickOn(dialog, "searchButton");
    // The type filter combines with the patient filter: only the first Tan's X-Ray record at 10:00
    // is left.
    EXPECT_EQ(times(), QStringList{"10:00:00"});

    // A name typed over the list is no patient: no patient filter.
    Choose(Combo(dialog, "recordTypeCombo"), "All");
    // With index -1, typed text sets no patient, so all four records of the day are listed.
    patients.setCurrentIndex(-1);
    patients.setEditText("Tan Ah Kow");
    ClickOn(dialog, "searchButton");
    EXPECT_EQ(times().size(), 4);
}

// Save in a new record's editor once added a further copy of the record at every press.
TEST_F(MedicationDeskTest, AddSaveTwiceModifyAndDelete)
{
    const qint32 tan = PatientIDs("Tan Ah Kow")[0];
    CMedicationDlg dialog;
    dialog.show();
    // Registers a handler that drives the next CAddMedDlg to appear. The checks after the
    // addRecordButton click rely on the handler having run by the time the click returns.
    m_driver.OnNextDialog<CAddMedDlg>([&](CAddMedDlg &editor) {
        EXPECT_EQ(editor.windowTitle(), "Add Medication / X-Ray Record");
        EXPECT_EQ(Combo(editor, "typeCombo").currentText(), "Medication");
        EXPECT_EQ(Combo(editor, "doctorCombo").currentText(), "Default");
        // The NRIC field cannot be typed into. It is filled from the chosen contact, here
        // S1234567A.
        EXPECT_TRUE(editor.findChild<QLineEdit *>("nricEdit")->isReadOnly());
        QComboBox &patients = Combo(editor, "patientCombo");
        patients.setCurrentIndex(patients.findData(qlonglong(tan)));
        EXPECT_EQ(editor.findChild<QLineEdit *>("nricEdit")->text(), "S1234567A");
        Choose(Combo(editor, "doctorCombo"), "Dr Lee");
        QTableWidget &grid = Grid(editor);
        // Row 0 of the grid holds the column headings, so item rows start at row 1. That leaves 14
        // item rows.
        EXPECT_EQ(grid.rowCount(), 15);
        EXPECT_EQ(grid.columnCount(), 6);
        EXPECT_EQ(grid.item(0, 0)->text(), "Name of Medication/X-Ray");
        EXPECT_EQ(grid.item(0, 4)->text(), "Timing");
        EXPECT_EQ(grid.item(0, 0)->background().color(), QColor(180, 180, 250));
        EXPECT_EQ(grid.item(14, 5)->background().color(), QColor(250, 250, 150));
        EXPECT_EQ(grid.columnWidth(0), 180);
        // The record's type is Medication, so Chest PA (an X-Ray) is not offered. The names come
        // sorted.
        EXPECT_EQ(ChooseInCell(grid, 1, 0, "Panadol"), (QStringList{"Amoxil", "Panadol"}));
        Type(grid, 1, 1, "10");
        Type(grid, 1, 2, "1");
        Type(grid, 1, 3, "3");
        // The Timing column offers three fixed choices, in this order.
        EXPECT_EQ(ChooseInCell(grid, 1, 4, "Morning"),
                  (QStringList{"Morning", "Afternoon", "Morning & Afternoon"}));
        Type(grid, 1, 5, "12/2026");
        vexa::test::SavePicture(editor, "add-medication-dialog.png");
        // The first Save adds the record and turns the editor into a Modify editor. The second
        // Save must update that same record, not add another one.
        ClickOn(editor, "saveButton");
        EXPECT_EQ(editor.windowTitle(), "Modify Medication / X-Ray Record");
        Type(grid, 1, 1, "20");
        ClickOn(editor, "saveButton");
        EXPECT_TRUE(editor.isVisible()) << "Save keeps the editor open";
        ClickOn(editor, "cancelButton");
    });
    ClickOn(dialog, "addRecordButton");
    // One message per Save, in order: added first, then modified.
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              (QStringList{"Record added successfully!", "Record modified successfully!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Record");
    EXPECT_EQ(m_driver.MessageBoxes()[1].caption, "Modify Record");

    std::vector<CMedicationEntity> stored = Stored();
    ASSERT_EQ(stored.size(), 1u) << "one record however often Save is pressed";
    EXPECT_EQ(stored[0].PatientID, tan);
    EXPECT_EQ(stored[0].PatientName, "Tan Ah Kow");
    EXPECT_EQ(stored[0].NRIC, "S1234567A");
    // Choosing "Dr Lee", the second book, stores ApptBookID 2.
    EXPECT_EQ(stored[0].ApptBookID, 2);
    // No date was set in the editor. The stored date is its default, which the test expects to be
    // Today(14, 30).
    EXPECT_EQ(stored[0].Date, Today(14, 30));
    // Only row 1 was filled, so there is one item. Its quantity is the "20" from the second Save.
    ASSERT_EQ(stored[0].items.size(), 1u);
    EXPECT_EQ(stored[0].items[0].MedicationItemID, m_panadol);
    EXPECT_EQ(stored[0].items[0].Quantity, "20");
    EXPECT_EQ(stored[0].items[0].Timing, "Morning");
    // The records dialog reloads its list after the editor closes, so the new record shows.
    EXPECT_EQ(Rows(dialog).size(), 1) << "what the editor stored is listed once it closes";

    // Modify: the editor opens with the record; a type change offers the other names and keeps
    // the rows.
    m_driver.OnNextDialog<CAddMedDlg>([&](CAddMedDlg &editor) {
        EXPECT_EQ(editor.windowTitle(), "Modify Medication / X-Ray Record");
        EXPECT_EQ(Combo(editor, "patientCombo").currentData().toInt(), tan);
        EXPECT_EQ(Combo(editor, "doctorCombo").currentText(), "Dr Lee");
        QTableWidget &grid = Grid(editor);
        EXPECT_EQ(grid.item(1, 0)->text(), "Panadol");
        EXPECT_EQ(grid.item(1, 1)->text(), "20");
        // Changing the type to X-Ray changes what the name cells offer. Row 1 still shows Panadol,
        // although Panadol is not an X-Ray name.
        Choose(Combo(editor, "typeCombo"), "X-Ray");
        EXPECT_EQ(ChooseInCell(grid, 2, 0, "Chest PA"), QStringList{"Chest PA"});
        EXPECT_EQ(grid.item(1, 0)->text(), "Panadol");
        ClickOn(editor, "saveButton");
        // Closing with reject after a Save keeps what was saved.
        editor.reject();
    });
    // Opens the context menu on row 0 and picks its "Modify" entry.
    ChooseFromRowMenu(List(dialog), 0, "Modify");
    stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // Type 1 is X-Ray. Items are stored in row order: the Panadol of row 1, then the Chest PA of
    // row 2.
    EXPECT_EQ(stored[0].MedicationTypeID, 1);
    ASSERT_EQ(stored[0].items.size(), 2u);
    EXPECT_EQ(stored[0].items[0].MedicationItemID, m_panadol);
    EXPECT_EQ(stored[0].items[1].MedicationItemID, m_chest);
    // The row shows the new type. Chest PA has no quantity, so its part ends after the colon.
    EXPECT_TRUE(Rows(dialog)[0].contains("| X-Ray | Panadol: 20, Chest PA: "));

    // Delete asks first.
    m_driver.AnswerMessageBox("Are you sure to delete this item?", QMessageBox::Yes);
    const std::size_t before = m_driver.MessageBoxes().size();
    ChooseFromRowMenu(List(dialog), 0, "Delete");
    // The delete shows two boxes: the question, then the confirmation.
    ASSERT_EQ(m_driver.MessageBoxes().size(), before + 2);
    const auto &question = m_driver.MessageBoxes()[before];
    EXPECT_EQ(question.text, "Are you sure to delete this item?");
    EXPECT_EQ(question.caption, "Delete item");
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(m_driver.MessageBoxes()[before + 1].text, "Record deleted succssfully!");
    EXPECT_EQ(m_driver.MessageBoxes()[before + 1].caption, "Delete Record");
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(Rows(dialog).isEmpty());
}

TEST_F(MedicationDeskTest, DeleteAnsweredNoKeepsTheRecord)
{
    AddRecord(Today(9, 0), PatientIDs("Tan Ah Kow")[0], "Tan Ah Kow", 0, {Item(m_panadol, "1")});
    CMedicationDlg dialog;
    dialog.show();
    // With No as the answer, only the question box is shown, and the record and its row stay.
    m_driver.AnswerMessageBox("Are you sure to delete this item?", QMessageBox::No);
    ChooseFromRowMenu(List(dialog), 0, "Delete");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Are you sure to delete this item?"});
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Rows(dialog).size(), 1);
}

// Saving a record once dropped every item whose name had been deleted from the list since.
TEST_F(MedicationDeskTest, ARowOfADeletedNameSurvivesASave)
{
    const qint32 tan = PatientIDs("Tan Ah Kow")[0];
    AddRecord(Today(9, 0), tan, "Tan Ah Kow", 0, {Item(m_panadol, "10"), Item(m_amoxil, "5")});
    // Amoxil is deleted after the record that uses it was stored.
    ASSERT_EQ(Engine().DeleteMedicationDesc(m_amoxil), 0);

    CAddMedDlg editor;
    editor.SetRecord(Stored().at(0));
    editor.show();
    QTableWidget &grid = Grid(editor);
    // The name cell stays empty but the row keeps its quantity. The editor keeps the item's ID
    // even though it can no longer show the name.
    EXPECT_EQ(grid.item(2, 0)->text(), "") << "a deleted name shows no text";
    EXPECT_EQ(grid.item(2, 1)->text(), "5");
    Type(grid, 1, 1, "12");
    ClickOn(editor, "saveButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(), QStringList{"Record modified successfully!"});

    const std::vector<CMedicationEntity> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // Both items survive the Save. The second one keeps Amoxil's ID and quantity "5", while the
    // first takes the new quantity.
    ASSERT_EQ(stored[0].items.size(), 2u);
    EXPECT_EQ(stored[0].items[0].Quantity, "12");
    EXPECT_EQ(stored[0].items[1].MedicationItemID, m_amoxil);
    EXPECT_EQ(stored[0].items[1].Quantity, "5");
}

TEST_F(MedicationDeskTest, RowsOneAndThreeAreSavedInOrder)
{
    // Brufen is added before the editor opens, so the name cells offer it.
    const qint32 brufen = AddName("Brufen", CMedDescEntity::Medication);
    CAddMedDlg editor;
    editor.show();
    Choose(Combo(editor, "patientCombo"), "Lim Bee Leng");
    QTableWidget &grid = Grid(editor);
    ChooseInCell(grid, 1, 0, "Panadol");
    Type(grid, 1, 1, "first");
    // Row 2 has a quantity but no name, so Save skips it.
    Type(grid, 2, 1, "a row without a name");
    ChooseInCell(grid, 3, 0, "Brufen");
    Type(grid, 3, 1, "third");
    ClickOn(editor, "saveButton");

    // Only rows 1 and 3 are stored, in row order, and their item record IDs are consecutive. If
    // the first item's ID is n, the second one's is n + 1.
    const std::vector<CMedicationEntity> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].items.size(), 2u);
    EXPECT_EQ(stored[0].items[0].MedicationItemID, m_panadol);
    EXPECT_EQ(stored[0].items[0].Quantity, "first");
    EXPECT_EQ(stored[0].items[1].MedicationItemID, brufen);
    EXPECT_EQ(stored[0].items[1].Quantity, "third");
    EXPECT_EQ(stored[0].items[0].MedicationItemRecordID + 1,
              stored[0].items[1].MedicationItemRecordID);
}

TEST_F(MedicationDeskTest, SaveRefusesWithoutAPatientOrAType)
{
    // A record whose contact is gone opens with the saved name and no patient chosen.
    CMedicationEntity orphan;
    // No contact has UserID 99, since the fixture adds only three patients.
    orphan.PatientID = 99;
    orphan.PatientName = "Old Name";
    orphan.Date = Today(9, 0);
    CAddMedDlg editor;
    editor.SetRecord(orphan);
    editor.show();
    // The editor finds no contact for the record, so no entry is chosen, but the saved name stays
    // in the combo's text.
    EXPECT_EQ(Combo(editor, "patientCombo").currentIndex(), -1);
    EXPECT_EQ(Combo(editor, "patientCombo").currentText(), "Old Name");
    // This first Save is refused because no patient is chosen.
    ClickOn(editor, "saveButton");
    Choose(Combo(editor, "patientCombo"), "Lim Bee Leng");
    // The patient is now valid, but the typed type matches no entry, so the second Save is refused
    // for the type.
    Combo(editor, "typeCombo").setEditText("Scan");
    ClickOn(editor, "saveButton");
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              (QStringList{"Please select a valid patient name!", "Please select a valid type!"}));
    // Both refusals are Warning boxes captioned "Error", and nothing is stored.
    for (const auto &box : m_driver.MessageBoxes()) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(Stored().empty());
}

TEST_F(MedicationDeskTest, PrintLabelsWithoutAPatientPrintsAnEmptyNameAndSavesNothing)
{
    CAddMedDlg editor;
    editor.show();
    QTableWidget &grid = Grid(editor);
    ChooseInCell(grid, 1, 0, "Panadol");
    Type(grid, 1, 1, "10");
    // Prints a label straight to the PDF with no patient chosen.
    ClickOn(editor, "printLabelsButton");

    ASSERT_EQ(m_direct.Printouts().size(), 1u);
    const vexa::ui::Printout &printout = m_direct.Printouts()[0];
    EXPECT_EQ(printout.title, "Vexa Medical Label");
    // The print job offers no page range, no selection and no print to file.
    EXPECT_FALSE(printout.offerPageRange);
    EXPECT_FALSE(printout.offerSelection);
    EXPECT_FALSE(printout.offerPrintToFile);
    const vexa::test::PdfText pdf = Printed();
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    // No other word may sit within one unit of the height of "Name:", which means the name line
    // prints empty.
    const vexa::test::PdfWord *name = pdf.Find("Name:");
    ASSERT_TRUE(name);
    for (const vexa::test::PdfWord &word : pdf.words)
        EXPECT_FALSE(&word != name && qAbs(word.box.top() - name->box.top()) < 1)
            << "on the name's line: " << word.text.toStdString();
    // The quantity is printed in parentheses.
    EXPECT_TRUE(pdf.Find("(10)"));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(Stored().empty()) << "printing saves nothing";
}

TEST_F(MedicationDeskTest, TheNameListAddsUpdatesAndDeletes)
{
    CMedItemDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Manage Medication / X-Ray items");
    auto *list = dialog.findChild<QListWidget *>("nameList");
    // Lists the entry texts in the order the list widget shows them.
    const auto names = [list] {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    };
    // Gives one digit per button, '1' if enabled: add, update, delete and clear, in that order.
    // "1001" means only add and clear can be used.
    const auto states = [&dialog] {
        QString state;
        for (const char *button : {"addButton", "updateButton", "deleteButton", "clearButton"})
            state += dialog.findChild<QPushButton *>(button)->isEnabled() ? '1' : '0';
        return state;
    };
    EXPECT_EQ(names(), (QStringList{"Amoxil", "Chest PA", "Panadol"}));
    // Nothing is selected yet, so update and delete are off.
    EXPECT_EQ(states(), "1001");
    EXPECT_EQ(Combo(dialog, "typeCombo").currentText(), "Medication");

    // An empty name is refused with "Please enter a valid name!".
    ClickOn(dialog, "addButton");
    TypeInto(dialog, "nameEdit", "Brufen");
    // A typed type that matches no entry is refused with "Please enter a valid type!".
    Combo(dialog, "typeCombo").setEditText("Ointment");
    ClickOn(dialog, "addButton");
    Choose(Combo(dialog, "typeCombo"), "Medication");
    ClickOn(dialog, "addButton");
    // Add clears the name field after each add, so the second name is typed into an empty field.
    TypeInto(dialog, "nameEdit", "panadol");
    ClickOn(dialog, "addButton");
    // Adding does not check for an existing name, so "panadol" sits beside "Panadol". The sort
    // places the capital first.
    EXPECT_EQ(names(), (QStringList{"Amoxil", "Brufen", "Chest PA", "Panadol", "panadol"}))
        << "a name already there is added again";
    EXPECT_EQ(m_driver.MessageBoxTexts(),
              (QStringList{"Please enter a valid name!", "Please enter a valid type!",
                           "Record added successfully!", "Record added successfully!"}));
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Error in Adding records");
    EXPECT_EQ(m_driver.MessageBoxes()[2].caption, "Add records");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("nameEdit")->text(), "");

    // Selecting row 2 loads Chest PA and its X-Ray type into the fields. It enables update, delete
    // and clear and turns add off.
    list->setCurrentRow(2);
    EXPECT_EQ(dialog.findChild<QLineEdit *>("nameEdit")->text(), "Chest PA");
    EXPECT_EQ(Combo(dialog, "typeCombo").currentText(), "X-Ray");
    EXPECT_EQ(states(), "0111");
    vexa::test::SavePicture(dialog, "medication-names-dialog.png");
    // An empty name is refused on update as well, with its own caption.
    TypeInto(dialog, "nameEdit", "");
    ClickOn(dialog, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error in updating records");
    // The rename keeps the X-Ray type. Afterwards the selection is dropped, so the buttons return
    // to "1001".
    TypeInto(dialog, "nameEdit", "Chest AP");
    ClickOn(dialog, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Record updated successfully!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Update records");
    EXPECT_EQ(states(), "1001");
    // GetMedicationDesc fills the entity by its MedicationID. The type passed in is overwritten.
    CMedDescEntity chest{m_chest, 0, {}};
    Engine().GetMedicationDesc(chest);
    EXPECT_EQ(chest.Description, "Chest AP");
    EXPECT_EQ(chest.MedicationType, CMedDescEntity::XRay);

    list->setCurrentRow(0);
    // Answers Yes in advance to the delete question asked for row 0, which is Amoxil.
    m_driver.AnswerMessageBox("Are you sure to delete this record?", QMessageBox::Yes);
    ClickOn(dialog, "deleteButton");
    const auto &boxes = m_driver.MessageBoxes();
    // The second-to-last box is the question; the last is the confirmation.
    EXPECT_EQ(boxes[boxes.size() - 2].caption, "Delete Record");
    EXPECT_EQ(boxes.back().text, "Record deleted successfully!");
    EXPECT_EQ(boxes.back().caption, "Delete records");
    EXPECT_EQ(names(), (QStringList{"Brufen", "Chest AP", "Panadol", "panadol"}));
    EXPECT_EQ(states(), "1001");
    // FindMedicationID gives 0 for a name that is no longer stored.
    EXPECT_EQ(Engine().FindMedicationID("Amoxil"), 0);

    list->setCurrentRow(0);
    // Clear drops the selection and resets the buttons to "1001".
    ClickOn(dialog, "clearButton");
    EXPECT_EQ(states(), "1001");
    EXPECT_EQ(list->selectedItems().size(), 0);
}

TEST_F(MedicationDeskTest, ReachedFromTheToolsMenuTheAccountsDeskAndTheRecordsDialog)
{
    CVexaView view(CResourceHandler::Standalone, {});
    QMenuBar bar;
    // Builds the application menus into a menu bar of its own and finds the records entry in the
    // Tools menu by its text.
    view.BuildMenus(bar, {});
    QAction *records = nullptr;
    for (QAction *action : bar.findChild<QMenu *>("menuTools")->actions())
        if (action->text() == "Medical / X-ray Records")
            records = action;
    ASSERT_TRUE(records);
    EXPECT_EQ(records->statusTip(), "Invokes Medication / X-Ray records");
    int opened = 0;
    // The names dialog's handler is registered inside the records dialog's handler. This way it
    // catches the dialog that the manage button opens from there.
    m_driver.OnNextDialog<CMedicationDlg>([&](CMedicationDlg &dialog) {
        ++opened;
        m_driver.OnNextDialog<CMedItemDlg>([&](CMedItemDlg &names) {
            ++opened;
            names.reject();
        });
        ClickOn(dialog, "manageItemsButton");
        dialog.reject();
    });
    records->trigger();

    CAccountsDlg desk;
    desk.show();
    auto *button = desk.findChild<QPushButton *>("medicationButton");
    ASSERT_TRUE(button);
    // The button text holds a line break.
    EXPECT_EQ(button->text(), "Medication / X-Ray\n Records");
    m_driver.OnNextDialog<CMedicationDlg>([&](CMedicationDlg &dialog) {
        ++opened;
        dialog.reject();
    });
    button->click();
    // Three dialogs must have opened: records from the menu, names from its manage button, and
    // records from the accounts desk button.
    EXPECT_EQ(opened, 3);
}

} // namespace
