// The address book import takes files from other programs: whatever their encoding and line ends,
// the rows must come out the same; duplicates must merge into the contact they match; groups must
// exist once and only when the user went ahead; a file that cannot be read must say why and
// import nothing; and a database that refuses a row mid-way must leave whole chunks and say where
// it stopped.
#include "addrbkuifixture.h"
#include "core/delimitedtext.h"
#include "core/workbook.h"
#include "core/xlsxsaver.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "support/backend.h"
#include "ui/addressbook/addressbookexport.h"
#include "ui/addressbook/addressbookimport.h"
#include "ui/addressbook/exportaddrbkdlg.h"
#include "ui/addressbook/importaddrbookdlg.h"
#include "ui/addressbook/importconvert.h"
#include "ui/addressbook/importfile.h"
#include "ui/addressbook/importpreviewmodel.h"
#include "ui/addressbook/importreportdlg.h"
#include "ui/addressbook/selectimportdlg.h"
#include "ui/support/picture.h"
#include "ui/widgets/mychecklistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

using vexa::ui::ImportTable;

// Failures show the cells as text.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Builds the raw bytes of a UTF-16 file from a QString, optionally led by the two-byte mark FF FE,
// so the reader can be tested with and without the mark.
QByteArray Utf16(const QString &text, bool bom)
{
    // The mark goes first so a reader that looks for it meets it before any text. Without it the
    // reader must recognise the encoding from the content alone, and the encoding test expects the
    // same rows either way.
    QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    // QString::size() counts 16-bit code units, so size()*2 is the byte length. The five-character
    // "Zoë,+" gives 10 bytes, and each character outside the basic plane counts as two units.
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

// Adds file, workbook, dialog and import helpers to the address-book UI fixture. Dialog handlers
// go to m_driver through OnNextDialog before the call that opens the dialog, in the order the
// dialogs appear. Each test then checks that PendingActions() or the stored data show every
// handler was used.
class ImportTest : public vexa::test::AddrBkUiTest
{
protected:
    // Writes the bytes under the temporary folder and returns the path, even when the open failed.
    // WriteOnly truncates, so a test that reuses one name in a loop always reads only the newest
    // bytes. The QFile closes when the helper returns, so the data is on disk before the path is
    // read.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // can only be used in functions that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Reads through the same ReadImportFile the dialog uses: CSV by default, with no sheet name,
    // which only the workbook type needs. A failure is recorded with the reader's message and an
    // empty or partial table is returned, so the caller's comparison then fails too.
    ImportTable Read(const QString &path, int type = vexa::ui::ImportCsv, const QString &sheet = {})
    {
        ImportTable table;
        QString error;
        EXPECT_TRUE(vexa::ui::ReadImportFile(path, type, sheet, table, error))
            << error.toStdString();
        return table;
    }
    // Saves the rows as a one-sheet workbook in the temporary folder and returns its path. The
    // sheet is named "Contacts" unless the caller names another, which the unreadable-sheet and
    // large-workbook tests rely on.
    QString Workbook(const QString &name, const QList<QStringList> &rows,
                     const QString &sheet = "Contacts")
    {
        vexa::core::Workbook book;
        vexa::core::WorkbookSheet contacts;
        contacts.name = sheet;
        contacts.readRows = vexa::core::kXlsxRows;
        contacts.rows = rows;
        book.sheets.append(contacts);
        QString error;
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(vexa::core::SaveXlsxFile(path, book, error)) << error.toStdString();
        return path;
    }
    // Converts the rows by the mapping, validates and stores them as the command does.
    vexa::ui::StoreOutcome Import(const QList<QStringList> &rows, const QStringList &mapping,
                                  vexa::ui::ValidatedImport &validated)
    {
        // The converter lives across the loop because NewGroups() is read only after the last row
        // is converted, so it holds the groups named across every row.
        vexa::ui::CImportConverter converter(*Engine().ContactInfo, Engine(), mapping, false,
                                             false);
        std::vector<CUser> records;
        for (const QStringList &row : rows)
            records.push_back(converter.Convert(row));
        vexa::platform::SilentProgress progress;
        // A validation failure is recorded but does not stop the store, so the outcome is still
        // returned for the caller's own checks.
        EXPECT_TRUE(vexa::ui::ValidateImport(Engine(), records, validated, progress));
        return vexa::ui::StoreImport(Engine(), validated.passed, converter.NewGroups(), progress);
    }
    // Answers "Select Import File" with the path.
    void SelectFile(const QString &path)
    {
        // The path is captured by value: the handler runs later, when the import command opens the
        // dialog and SelectFile has already returned, so a reference would no longer be valid.
        m_driver.OnNextDialog<CSelectImportDlg>([path](CSelectImportDlg &dialog) {
            dialog.SetFileName(path);
            vexa::test::ClickOn(dialog, "importButton");
        });
    }
    // The mapping row as the user picks it, column by column from the first.
    static void Map(CImportPreviewModel &preview, const QStringList &fields)
    {
        // Row 0 of the preview is the mapping row. setData must succeed for each column, which it
        // only does for texts from the field list itself (see the lowercase "contact group"
        // refused in the whole-command test). An empty list sets nothing, so a mapping taken from
        // a header row stays as it is.
        for (int column = 0; column < fields.size(); ++column)
            EXPECT_TRUE(preview.setData(preview.index(0, column), fields[column], Qt::EditRole));
    }
    // Answers the import report with "Proceed".
    void ProceedAtTheReport()
    {
        m_driver.OnNextDialog<CImportReportDlg>(
            [](CImportReportDlg &dialog) { vexa::test::ClickOn(dialog, "proceedButton"); });
    }
    // The text column of the layout's "Address".
    int AddressColumn()
    {
        // GetFieldTypeAndColumn fills both outputs. The type is thrown away, and the column stays
        // 0 if the lookup does not write it.
        int type = 0, column = 0;
        Engine().ContactInfo->GetFieldTypeAndColumn("Address", type, column);
        return column;
    }
    // Groups come back in the order GetAllGroups gives them, and the tests index them by that
    // order: A before B in the whole-command test.
    std::vector<CUserGrp> Groups()
    {
        std::vector<CUserGrp> groups;
        Engine().GetAllGroups(groups);
        return groups;
    }

    // A fresh temporary folder per test, removed with the fixture, so files from one test never
    // meet another and every path it gives is new at the start.
    QTemporaryDir m_dir;
};

} // namespace

// Each line is written as a one-line CSV ending in CRLF and must give exactly one row. A quoted
// comma stays in its cell, and a doubled quote inside quotes becomes one quote. A quote that never
// closes is kept as text in its cell, and the comma after it still splits: "p,\"unclosed,q" gives
// three cells.
TEST_F(ImportTest, QuotedFieldsSplitAsCsvWritesThem)
{
    const struct
    {
        const char *line;
        QStringList cells;
    } cases[] = {
        {"a,\"b,c\",d", {"a", "b,c", "d"}},
        {"x,\"last\"", {"x", "last"}},
        {"p,\"unclosed,q", {"p", "\"unclosed", "q"}},
        {"\"say \"\"hi\"\"\",z", {"say \"hi\"", "z"}},
        {"one", {"one"}},
    };
    // All cases write the same file name, so each read sees only its own line because Write
    // truncates.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const ImportTable table = Read(Write("split.csv", QByteArray(c.line) + "\r\n"));
        // ASSERT stops the test at the first line that does not give one row, before indexing row
        // 0.
        ASSERT_EQ(table.rows.size(), 1);
        EXPECT_EQ(table.rows[0], c.cells);
    }
}

TEST_F(ImportTest, EncodingsAndLineEndsGiveTheSameRows)
{
    // The text mixes a non-ASCII letter, a plus sign and a quoted cell holding a blank, so each
    // encoding must carry all three. The reader drops the quotes: "\"92 345\"" is stored as 92
    // 345.
    const QString text = QStringLiteral("Zoë,+6591234567\r\nBen,\"92 345\"\r\n");
    // The LF variant differs from the CRLF text only at the line ends, so a difference in the rows
    // can only come from how line ends are handled.
    QString lf = text;
    lf.replace("\r\n", "\n");
    const QList<QStringList> expected{{"Zoë", "+6591234567"}, {"Ben", "92 345"}};
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"UTF-16LE with BOM", Utf16(text, true)},
        {"UTF-16LE without BOM", Utf16(text, false)},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with LF", lf.toUtf8()},
        {"UTF-16LE with LF", Utf16(lf, false)},
    };
    // All five byte forms go to one file name, and each must give the same two rows of two
    // columns.
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const ImportTable table = Read(Write("encoded.csv", f.bytes));
        EXPECT_EQ(table.rows, expected);
        // columns is 2 because every row here has two cells.
        EXPECT_EQ(table.columns, 2);
    }
    // The tab type splits only at tabs, so the comma stays inside the second cell: "a\tb,c" gives
    // a and b,c.
    const ImportTable tabs = Read(Write("tabs.txt", "a\tb,c\r\n"), vexa::ui::ImportTab);
    EXPECT_EQ(tabs.rows, (QList<QStringList>{{"a", "b,c"}}));
}

TEST_F(ImportTest, UnreadableFilesAndSheetsSayWhyAndAreNotCreated)
{
    // Only a path; nothing is ever written there, which the final QFile::exists check relies on.
    const QString missing = m_dir.filePath("missing.csv");
    // Content that cannot be read as a workbook. The expected message adds the workbook reader's
    // own reason after the colon.
    const QString damaged = Write("damaged.xlsx", "PK\x03\x04 not really a workbook");
    // A readable workbook whose only sheet is "Contacts", so asking for "Sheet9" must fail with
    // the missing-sheet message.
    const QString book = Workbook("book.xlsx", {{"Name"}, {"Ann"}});
    const struct
    {
        QString path;
        int type;
        const char *sheet;
        QString message;
    } cases[] = {
        {missing, vexa::ui::ImportCsv, "", "The file \"" + missing + "\" does not exist."},
        {m_dir.filePath("missing.xlsx"), vexa::ui::ImportExcel, "Contacts",
         "The file \"" + m_dir.filePath("missing.xlsx") + "\" does not exist."},
        {damaged, vexa::ui::ImportExcel, "Contacts",
         "The workbook \"" + damaged + "\" cannot be read: The file is not an Excel workbook"},
        {book, vexa::ui::ImportExcel, "Sheet9",
         "The workbook \"" + book + "\" has no sheet named \"Sheet9\"."},
    };
    // Each case is checked twice: directly through ReadImportFile, then through the dialog with
    // the same path. The dialog must refuse to open, returning Rejected, and show the reader's
    // message, under the fixed caption, in its last message box.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ImportTable table;
        QString error;
        EXPECT_FALSE(vexa::ui::ReadImportFile(c.path, c.type, c.sheet, table, error));
        EXPECT_EQ(error, c.message);
        // The dialog is given only the path, so the file type and sheet it reads with are set on
        // the engine before the dialog is built.
        Engine().SetDefImportDelimeter(c.type);
        Engine().SetSSName(c.sheet);
        CImportAddrBookDlg dialog;
        dialog.SetFileName(c.path);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(m_driver.MessageBoxes().back().text, c.message);
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Import Address Book");
    }
    // Neither the reader nor the dialog may create the missing CSV while failing on it.
    EXPECT_FALSE(QFile::exists(missing)) << "reading never creates the file";
    // No case stored anything, since every read failed before a row existed.
    EXPECT_EQ(Engine().GetContactCount(), 0);
}

TEST_F(ImportTest, TheWholeCommandMergesAddsFailsAndCreatesEachGroupOnce)
{
    // Duplicate checking is switched on before the engine starts, so the import merges a row whose
    // mobile matches a stored contact instead of adding it.
    SetAddressBookKey("DuplicationCheck", "1");
    StartEngine();
    // Index 9 of the stored contact is not mapped by this import, and after the merge it must
    // still hold the value set here.
    const long ann = Add("Ann", "+6591111111", [](CUser &c) { c.ContactInfoStr[9] = "a@x"; });
    // Row 1's mobile is the stored contact's, written nationally with a blank, so it merges, and
    // "A;B;" names two groups. Row 2 names "a", which must find group A, not make a third group.
    // Row 3 has no name and must fail validation.
    const QString path = Write("contacts.csv", "Ann T,9111 1111,A;B;\r\n"
                                               "Ben,92222222,a\r\n"
                                               ",93333333,C\r\n");
    m_driver.OnNextDialog<CSelectImportDlg>([&](CSelectImportDlg &dialog) {
        dialog.findChild<QComboBox *>("fileTypeCombo")->setCurrentIndex(0);
        dialog.SetFileName(path);
        vexa::test::SavePicture(dialog, "select-import-file.png");
        vexa::test::ClickOn(dialog, "importButton");
    });
    // The preview has the mapping row above the three data rows. A lowercase field name is
    // refused, and only the list's exact text is accepted for the third column.
    m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
        CImportPreviewModel &preview = *dialog.Preview();
        EXPECT_EQ(preview.rowCount(), 4) << "the mapping row and three data rows";
        EXPECT_EQ(dialog.findChild<QLabel *>("statusLabel")->text(), "Import process completed.");
        EXPECT_TRUE(preview.setData(preview.index(0, 0), "Full Name", Qt::EditRole));
        EXPECT_TRUE(preview.setData(preview.index(0, 1), "Mobile Number", Qt::EditRole));
        EXPECT_TRUE(preview.setData(preview.index(0, 2), "contact group", Qt::EditRole) == false)
            << "only the list's own texts";
        EXPECT_TRUE(preview.setData(preview.index(0, 2), "Contact Group", Qt::EditRole));
        vexa::test::SavePicture(dialog, "import-address-book.png");
        vexa::test::ClickOn(dialog, "importButton");
    });
    // The report counts two passed rows and one failed. The failed record's GrpIDList holds its
    // reason text, which the report shows. No group may exist yet: groups are created only after
    // "Proceed".
    m_driver.OnNextDialog<CImportReportDlg>([&](CImportReportDlg &dialog) {
        EXPECT_EQ(dialog.findChild<QLabel *>("passedCount")->text(), "Total number: 2");
        EXPECT_EQ(dialog.findChild<QLabel *>("failedCount")->text(), "Total number: 1");
        const QAbstractItemModel *passed = dialog.findChild<QListView *>("passedList")->model();
        EXPECT_EQ(passed->index(0, 0).data().toString(), "Ann T");
        EXPECT_EQ(passed->index(1, 0).data().toString(), "Ben");
        EXPECT_EQ(dialog.m_failed[0].GrpIDList, "Please enter a full name!");
        EXPECT_TRUE(Groups().empty()) << "no group before \"Proceed\"";
        vexa::test::SavePicture(dialog, "import-result.png");
        vexa::test::ClickOn(dialog, "proceedButton");
    });
    // Runs the whole chain: select file, mapping, report, store. PendingActions() being 0 proves
    // each of the three handlers was used, and an empty message-box list shows nothing failed on
    // the way.
    EXPECT_TRUE(vexa::ui::RunAddressBookImport(nullptr));
    EXPECT_EQ(m_driver.PendingActions(), 0);
    EXPECT_TRUE(m_driver.MessageBoxes().empty())
        << m_driver.MessageBoxTexts().join("; ").toStdString();

    const std::vector<CUserGrp> groups = Groups();
    // Two groups: A and B from row 1; row 2's "a" matched A.
    ASSERT_EQ(groups.size(), 2u) << "A and B once; \"a\" found A";
    EXPECT_EQ(groups[0].Name, "A");
    EXPECT_EQ(groups[1].Name, "B");
    // Two contacts: the merged one and the new one. The nameless row was never stored.
    EXPECT_EQ(Engine().GetContactCount(), 2) << "Ann merged, Ben added, the nameless one failed";
    const CUser merged = Stored(ann);
    EXPECT_EQ(merged.ContactInfoStr[0], "Ann T");
    EXPECT_EQ(merged.ContactInfoStr[9], "a@x") << "an empty column does not overwrite";
    // The merged contact holds both groups, in the order the file named them.
    EXPECT_EQ(merged.GrpIDs, (std::vector<long>{groups[0].GrpID, groups[1].GrpID}));
    long ben = 0;
    // The file wrote 92222222, and the contact is found by the "+65" form, so the mobile is stored
    // with the prefix the file did not write.
    ASSERT_TRUE(Engine().FindUserIDByMobile(ben, "+6592222222"));
    EXPECT_EQ(Stored(ben).GrpIDs, std::vector<long>{groups[0].GrpID});
}

TEST_F(ImportTest, CancellingTheReportStoresNothingAndCreatesNoGroup)
{
    // A group name no group in the book has yet, so a group would have to be created if the import
    // went ahead.
    const QString path = Write("contacts.csv", "Ann,91111111,New\r\n");
    // SelectFile sets only the path, so the file type the select dialog starts with comes from
    // this engine setting.
    Engine().SetDefImportDelimeter(0);
    SelectFile(path);
    m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
        CImportPreviewModel &preview = *dialog.Preview();
        preview.setData(preview.index(0, 0), "Full Name", Qt::EditRole);
        preview.setData(preview.index(0, 2), "Contact Group", Qt::EditRole);
        vexa::test::ClickOn(dialog, "importButton");
    });
    m_driver.OnNextDialog<CImportReportDlg>(
        [&](CImportReportDlg &dialog) { vexa::test::ClickOn(dialog, "cancelButton"); });
    // RunAddressBookImport still returns true after the report is cancelled, yet neither the
    // contact nor the group "New" may exist afterwards.
    EXPECT_TRUE(vexa::ui::RunAddressBookImport(nullptr)) << "the contact page refreshes";
    EXPECT_EQ(Engine().GetContactCount(), 0);
    EXPECT_TRUE(Groups().empty());
}

TEST_F(ImportTest, AHeaderRowSetsTheMappingAndIsNotImported)
{
    // The header cells are written with surrounding blanks and in lower case, and the third is
    // blank. They must still be recognised, the blank column left unmapped, and the row not
    // imported.
    const QString path = Write("contacts.csv", " full name ,Mobile Number,\r\n"
                                               "Ann,91111111,\r\n");
    Engine().SetDefImportDelimeter(0);
    SelectFile(path);
    m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
        CImportPreviewModel &preview = *dialog.Preview();
        // Two preview rows: the header has become the mapping, so only one data row remains under
        // it.
        EXPECT_EQ(preview.rowCount(), 2) << "the mapping row and Ann";
        EXPECT_EQ(preview.Mapping(), QStringList({"Full Name", "Mobile Number", ""}));
        EXPECT_EQ(dialog.findChild<QLabel *>("statusLabel")->text(),
                  "Import process completed. The first row names the columns: it sets the "
                  "mapping and is not imported.");
        vexa::test::SavePicture(dialog, "import-header-row.png");
        vexa::test::ClickOn(dialog, "importButton");
    });
    m_driver.OnNextDialog<CImportReportDlg>([&](CImportReportDlg &dialog) {
        // One passed row and none failed, so the header row never reached validation.
        EXPECT_EQ(dialog.findChild<QLabel *>("passedCount")->text(), "Total number: 1");
        EXPECT_EQ(dialog.findChild<QLabel *>("failedCount")->text(), "Total number: 0");
        vexa::test::ClickOn(dialog, "proceedButton");
    });
    EXPECT_TRUE(vexa::ui::RunAddressBookImport(nullptr));
    EXPECT_EQ(Engine().GetContactCount(), 1);

    // The choices HeaderMapping matches against. Each case shows a result: names found in any
    // letter case come back as the list's own text, and a blank cell stays blank.
    const QStringList choices{"Full Name", "Mobile Number", "Contact Group"};
    const struct
    {
        const char *what;
        QStringList row;
        std::optional<QStringList> mapping;
    } cases[] = {
        {"names with a blank column",
         {"Mobile Number", "", "contact group"},
         QStringList{"Mobile Number", "", "Contact Group"}},
        {"one cell is data", {"Full Name", "91111111"}, std::nullopt},
        {"an empty row", {"", ""}, std::nullopt},
    };
    // HeaderMapping gives nullopt when a nonblank cell names no choice, as 91111111 does, or when
    // every cell is blank. The caller then treats the first row as data.
    for (const auto &c : cases)
        EXPECT_EQ(vexa::ui::HeaderMapping(c.row, choices), c.mapping) << c.what;
}

// A spreadsheet set to a European locale saves "CSV" with semicolons: chosen as "CSV
// (Comma-Delimited)" it still shows its columns, and its header row maps them.
TEST_F(ImportTest, ASemicolonCsvImportsItsColumns)
{
    // Semicolons separate, and the quoted name holds a comma, so splitting at commas would cut row
    // 2 wrongly.
    const QString path = Write("europe.csv", "Full Name;Mobile Number;Contact Group\r\n"
                                             "\"Lee, Ann\";91111111;Staff\r\n"
                                             "Ben;92222222;\r\n");
    // Read keeps the header in the table, so the first contact is row 1. value() gives an empty
    // list rather than failing if that row is missing.
    const ImportTable table = Read(path, vexa::ui::ImportCsv);
    EXPECT_EQ(table.columns, 3);
    EXPECT_EQ(table.rows.value(1), QStringList({"Lee, Ann", "91111111", "Staff"}));

    // The CSV type is stored as the default, so the select dialog opens with it and the file is
    // read as CSV even though its separator is the semicolon.
    Engine().SetDefImportDelimeter(vexa::ui::ImportCsv);
    SelectFile(path);
    m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
        CImportPreviewModel &preview = *dialog.Preview();
        EXPECT_EQ(preview.columnCount(), 3);
        // The header row alone sets all three mappings; the test never touches the mapping row
        // here.
        EXPECT_EQ(preview.Mapping(), QStringList({"Full Name", "Mobile Number", "Contact Group"}));
        vexa::test::ClickOn(dialog, "importButton");
    });
    m_driver.OnNextDialog<CImportReportDlg>(
        [&](CImportReportDlg &dialog) { vexa::test::ClickOn(dialog, "proceedButton"); });
    EXPECT_TRUE(vexa::ui::RunAddressBookImport(nullptr));
    ASSERT_EQ(Engine().GetContactCount(), 2);
    long ann = 0;
    ASSERT_TRUE(Engine().FindUserIDByMobile(ann, "+6591111111"));
    EXPECT_EQ(Stored(ann).ContactInfoStr[0], "Lee, Ann");
    // One group only. The second contact's empty group cell creates none.
    ASSERT_EQ(Groups().size(), 1u);
    EXPECT_EQ(Groups()[0].Name, "Staff");
}

// The type chosen in "File type: " decides the separator: a tab-delimited file is read at tabs
// whatever its values hold (an address with commas in the first row used to split every row at
// commas), and a CSV at commas or semicolons, never at tabs. A first line that names no field
// ("Namn;Mobil") is a contact like the others.
TEST_F(ImportTest, TheChosenFileTypeDecidesTheSeparator)
{
    // Four files, each with a separator that a guess from the values could get wrong: tab rows
    // whose first address holds three commas, semicolon rows with commas in values, a first line
    // that names no field, and a comma CSV with a semicolon in a value.
    const struct
    {
        const char *name;
        int type;
        QByteArray text;
        QList<QStringList> rows;
    } cases[] = {
        {"tabs, the first address with three commas",
         vexa::ui::ImportTab,
         "Tan Ah Kow\t91234567\tBlk 123, Ang Mo Kio Ave 3, #05-12, Singapore 560123\r\n"
         "Lim Mei\t92345678\t10 Anson Road\r\n"
         "Ong, Bee\t93456789\t\r\n",
         {{"Tan Ah Kow", "91234567", "Blk 123, Ang Mo Kio Ave 3, #05-12, Singapore 560123"},
          {"Lim Mei", "92345678", "10 Anson Road"},
          {"Ong, Bee", "93456789", ""}}},
        {"semicolons, a comma in a value of the first row",
         vexa::ui::ImportCsv,
         "Andersson, Eva;0701234567;Kunder\r\nBerg;0702345678;Kunder, VIP\r\n",
         {{"Andersson, Eva", "0701234567", "Kunder"}, {"Berg", "0702345678", "Kunder, VIP"}}},
        {"semicolons under a first line in another language",
         vexa::ui::ImportCsv,
         "Namn;Mobil\r\nEva;0701234567\r\n",
         {{"Namn", "Mobil"}, {"Eva", "0701234567"}}},
        {"commas in a CSV with a semicolon in a value",
         vexa::ui::ImportCsv,
         "Lee;Ann,91111111,Staff\r\n",
         {{"Lee;Ann", "91111111", "Staff"}}},
    };
    // Every case reuses one file name; Write truncates it each time. The expected column count is
    // taken from the first expected row, since the rows of each case are equally long.
    for (const auto &c : cases) {
        const ImportTable table = Read(Write("contacts.txt", c.text), c.type);
        EXPECT_EQ(table.rows, c.rows) << c.name;
        EXPECT_EQ(table.columns, int(c.rows.front().size())) << c.name;
    }

    // The whole command on the tab-delimited file: each address arrives whole.
    Engine().SetDefImportDelimeter(vexa::ui::ImportTab);
    // The first case's tab file, now through the whole command, so each stored address must keep
    // all three of its commas.
    SelectFile(Write("contacts.txt", cases[0].text));
    m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
        CImportPreviewModel &preview = *dialog.Preview();
        EXPECT_EQ(preview.columnCount(), 3);
        EXPECT_EQ(preview.rowCount(), 4) << "the mapping row and three contacts";
        // These files have no header, so all three columns are mapped by hand.
        Map(preview, {"Full Name", "Mobile Number", "Address"});
        vexa::test::SavePicture(dialog, "import-tab-delimited.png");
        vexa::test::ClickOn(dialog, "importButton");
    });
    ProceedAtTheReport();
    EXPECT_TRUE(vexa::ui::RunAddressBookImport(nullptr));
    // Three contacts, one per line. None merge, since each mobile differs.
    ASSERT_EQ(Engine().GetContactCount(), 3);
    long tan = 0;
    ASSERT_TRUE(Engine().FindUserIDByMobile(tan, "+6591234567"));
    EXPECT_EQ(Stored(tan).ContactInfoStr[AddressColumn()],
              "Blk 123, Ang Mo Kio Ave 3, #05-12, Singapore 560123");
    EXPECT_EQ(Stored(tan).ContactInfoStr[0], "Tan Ah Kow");
}

// "CSV" is read at the separator every row agrees on: a semicolon file whose addresses hold
// commas ("Storgatan 1, 3 tr, Lund"), in the first row or in every row as many as the row has
// semicolons, was read at commas and every row cut wrong. Each file goes through the whole
// command into the address book, and the contacts stored must be the ones written.
TEST_F(ImportTest, ACsvIsReadAtTheSeparatorItsRowsAgreeOn)
{
    // With this area code a mobile written 0701234567 is stored as +46701234567: the leading zero
    // is dropped and the prefix put before the rest, as each expected contact shows.
    SetAddressBookKey("DefaultAreaCode", "+46");
    StartEngine();
    // The fields compared per stored contact. operator< lets both lists be sorted, so the
    // comparison does not depend on the order GetAllContacts returns.
    struct Contact
    {
        QString name, mobile, address;
        bool operator<(const Contact &o) const
        {
            return std::tie(name, mobile, address) < std::tie(o.name, o.mobile, o.address);
        }
        bool operator==(const Contact &o) const = default;
    };
    const QStringList nameMobileAddress{"Full Name", "Mobile Number", "Address"};
    const struct
    {
        const char *name;
        QByteArray text;
        QStringList mapping; // empty: the file's header row maps
        std::vector<Contact> stored;
    } cases[] = {
        {"semicolons, commas in the first row's address as many as its semicolons",
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund\r\n"
         "Bo Ek;0702345678;Kungsgatan 2\r\n"
         "Cia Lind;0703456789;Torget 3\r\n",
         nameMobileAddress,
         {{"Eva Berg", "+46701234567", "Storgatan 1, 3 tr, Lund"},
          {"Bo Ek", "+46702345678", "Kungsgatan 2"},
          {"Cia Lind", "+46703456789", "Torget 3"}}},
        {"semicolons, every address with as many commas as its row's semicolons",
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund\r\n"
         "Bo Ek;0702345678;Kungsgatan 2, 1 tr, Malmö\r\n",
         nameMobileAddress,
         {{"Eva Berg", "+46701234567", "Storgatan 1, 3 tr, Lund"},
          {"Bo Ek", "+46702345678", "Kungsgatan 2, 1 tr, Malmö"}}},
        {"semicolons, one line",
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund",
         nameMobileAddress,
         {{"Eva Berg", "+46701234567", "Storgatan 1, 3 tr, Lund"}}},
        {"semicolons, ragged: a trailing separator, a missing last cell",
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund;\r\n"
         "Bo Ek;0702345678\r\n"
         "Cia Lind;0703456789;Torget 3, Ystad\r\n",
         nameMobileAddress,
         {{"Eva Berg", "+46701234567", "Storgatan 1, 3 tr, Lund"},
          {"Bo Ek", "+46702345678", ""},
          {"Cia Lind", "+46703456789", "Torget 3, Ystad"}}},
        {"semicolons, addresses holding a varying number of commas",
         "Eva Berg;0701234567;Storgatan 1,3 tr,Lund\r\n"
         "Bo Ek;0702345678;Kungsgatan 2,Malmö\r\n"
         "Cia Lind;0703456789;Torget 3\r\n",
         nameMobileAddress,
         {{"Eva Berg", "+46701234567", "Storgatan 1,3 tr,Lund"},
          {"Bo Ek", "+46702345678", "Kungsgatan 2,Malmö"},
          {"Cia Lind", "+46703456789", "Torget 3"}}},
        {"commas, semicolons inside values",
         "Eva Berg,0701234567,Storgatan 1; 3 tr\r\n"
         "Bo Ek,0702345678,Kungsgatan 2\r\n",
         nameMobileAddress,
         {{"Eva Berg", "+46701234567", "Storgatan 1; 3 tr"},
          {"Bo Ek", "+46702345678", "Kungsgatan 2"}}},
        {"semicolons under a header line",
         "Full Name;Mobile Number;Address\r\n"
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund\r\n",
         {},
         {{"Eva Berg", "+46701234567", "Storgatan 1, 3 tr, Lund"}}},
        {"one column",
         "Eva Berg\r\nBo Ek\r\n",
         {"Full Name"},
         {{"Eva Berg", "", ""}, {"Bo Ek", "", ""}}},
        {"semicolons, quoted addresses holding commas",
         "Eva Berg;0701234567;\"Storgatan 1, 3 tr, Lund\"\r\n"
         "Bo Ek;0702345678;\"Kungsgatan 2, 1 tr, Malmö\"\r\n",
         nameMobileAddress,
         {{"Eva Berg", "+46701234567", "Storgatan 1, 3 tr, Lund"},
          {"Bo Ek", "+46702345678", "Kungsgatan 2, 1 tr, Malmö"}}},
        {"commas, quoted addresses holding semicolons",
         "Eva Berg,0701234567,\"Storgatan 1; 3 tr; Lund\"\r\n"
         "Bo Ek,0702345678,\"Kungsgatan 2; 1 tr; Malmö\"\r\n",
         nameMobileAddress,
         {{"Eva Berg", "+46701234567", "Storgatan 1; 3 tr; Lund"},
          {"Bo Ek", "+46702345678", "Kungsgatan 2; 1 tr; Malmö"}}},
    };
    // The type and address column are set once, since every case is read as CSV and stored into
    // the same layout.
    Engine().SetDefImportDelimeter(vexa::ui::ImportCsv);
    const int address = AddressColumn();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same file name, and each run reads only the bytes of its own case.
        SelectFile(Write("contacts.csv", c.text));
        m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
            // For the header-line case the mapping is empty, so nothing is set and the header's
            // own mapping is imported.
            Map(*dialog.Preview(), c.mapping);
            vexa::test::ClickOn(dialog, "importButton");
        });
        ProceedAtTheReport();
        EXPECT_TRUE(vexa::ui::RunAddressBookImport(nullptr));
        std::vector<CUser> contacts;
        // All contacts are read back and reduced to name, mobile and address. In the one-column
        // case only the name is mapped, so the other two must be empty.
        Engine().GetAllContacts(contacts);
        std::vector<Contact> stored;
        std::vector<long> ids;
        for (const CUser &contact : contacts) {
            stored.push_back({contact.ContactInfoStr[0], contact.ContactInfoStr[1],
                              contact.ContactInfoStr[address]});
            ids.push_back(contact.UserID);
        }
        std::vector<Contact> expected = c.stored;
        std::sort(stored.begin(), stored.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(stored, expected);
        // Every stored contact is deleted and 0 is required from DeleteContacts, so the next case
        // starts from an empty book and no merge with an earlier case can hide a wrong split.
        ASSERT_EQ(Engine().DeleteContacts(ids), 0);
    }
}

// Every kind of "CSV" met so far, read by the import as it reads a chosen file: each must be cut
// into the cells it was written with, and only a file that reads as well at either separator is
// left undecided. The program's own export writes its group names "Staff;VIP;Board;", so a
// contact in more groups than the export has fields holds more semicolons than commas; a
// Swedish address "Storgatan 1, 3 tr, 222 22 Lund, Sverige" holds more commas than its row has
// semicolons. Neither count may decide against what the values show, nor alone where they show
// nothing: the file is then left undecided.
TEST_F(ImportTest, EachCsvIsCutIntoTheCellsItWasWrittenWith)
{
    using Rows = QList<QStringList>;
    const struct
    {
        const char *name;
        QString text;
        Rows cells;
        // Defaults to false: most files must be decided. Only the last group of cases sets it.
        bool undecided = false;
    } cases[] = {
        // The program's own export with group names.
        {"own export, two fields and three groups each",
         "\"Eva Berg\",\"0701234567\",Staff;VIP;Board;,\r\n"
         "\"Bo Ek\",\"0702345678\",VIP;Board;Kunder;,\r\n",
         {{"Eva Berg", "0701234567", "Staff;VIP;Board;", ""},
          {"Bo Ek", "0702345678", "VIP;Board;Kunder;", ""}}},
        {"own export, three fields and four groups each",
         "\"Eva Berg\",\"0701234567\",\"Storgatan 1, 3 tr\",Staff;VIP;Board;Kunder;,\r\n"
         "\"Bo Ek\",\"0702345678\",\"Torget 2\",VIP;Board;Kunder;Staff;,\r\n",
         {{"Eva Berg", "0701234567", "Storgatan 1, 3 tr", "Staff;VIP;Board;Kunder;", ""},
          {"Bo Ek", "0702345678", "Torget 2", "VIP;Board;Kunder;Staff;", ""}}},
        {"own export, choices, dates and a quoted name",
         "\"Ann\",\"+6591111111\",YES,05 March 1980,B;A;,\r\n"
         "\"Bo \"\"B\"\", O'Lee\",\"\",,,,\r\n",
         {{"Ann", "+6591111111", "YES", "05 March 1980", "B;A;", ""},
          {"Bo \"B\", O'Lee", "", "", "", "", ""}}},
        {"commas, group names ended by semicolons",
         "Ann T,9111 1111,A;B;\r\nBen,92222222,a\r\n,93333333,C\r\n",
         {{"Ann T", "9111 1111", "A;B;"}, {"Ben", "92222222", "a"}, {"", "93333333", "C"}}},
        {"commas, group names ended as the export ends them, nothing quoted",
         "Ann,91111111,Staff;VIP;Board;,\r\nBen,92222222,VIP;Board;,\r\n",
         {{"Ann", "91111111", "Staff;VIP;Board;", ""}, {"Ben", "92222222", "VIP;Board;", ""}}},
        // Semicolons, with commas in the values.
        {"semicolons, more commas than semicolons in every row",
         "Åsa Ängström;0701230051;Storgatan 1, 3 tr, 222 22 Lund, Sverige\r\n"
         "Bo Ek;0702345678;Kungsgatan 2, 1 tr, 211 22 Malmö, Sverige\r\n",
         {{"Åsa Ängström", "0701230051", "Storgatan 1, 3 tr, 222 22 Lund, Sverige"},
          {"Bo Ek", "0702345678", "Kungsgatan 2, 1 tr, 211 22 Malmö, Sverige"}}},
        {"semicolons, a comma in the first value",
         "Andersson, Eva;0701234567;Kunder\r\n",
         {{"Andersson, Eva", "0701234567", "Kunder"}}},
        {"semicolons, commas in two rows' values",
         "Andersson, Eva;0701234567;Kunder\r\nBerg;0702345678;Kunder, VIP\r\n",
         {{"Andersson, Eva", "0701234567", "Kunder"}, {"Berg", "0702345678", "Kunder, VIP"}}},
        {"semicolons, as many commas as semicolons in the first row only",
         "Eva;0701;Storgatan 1, 3 tr, Lund\r\nBo;0702;Torget 2\r\n",
         {{"Eva", "0701", "Storgatan 1, 3 tr, Lund"}, {"Bo", "0702", "Torget 2"}}},
        {"semicolons, the first address's commas, three rows",
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund\r\nBo Ek;0702345678;Kungsgatan 2\r\n"
         "Cia Lind;0703456789;Torget 3\r\n",
         {{"Eva Berg", "0701234567", "Storgatan 1, 3 tr, Lund"},
          {"Bo Ek", "0702345678", "Kungsgatan 2"},
          {"Cia Lind", "0703456789", "Torget 3"}}},
        {"semicolons, as many commas as semicolons in every row, blanks after the commas",
         "Eva;0701;Storgatan 1, 3 tr, Lund\r\nBo;0702;Torget 2, 1 tr, Ystad\r\n",
         {{"Eva", "0701", "Storgatan 1, 3 tr, Lund"}, {"Bo", "0702", "Torget 2, 1 tr, Ystad"}}},
        {"semicolons, every address with as many commas as its row's semicolons",
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund\r\n"
         "Bo Ek;0702345678;Kungsgatan 2, 1 tr, Malmö\r\n",
         {{"Eva Berg", "0701234567", "Storgatan 1, 3 tr, Lund"},
          {"Bo Ek", "0702345678", "Kungsgatan 2, 1 tr, Malmö"}}},
        {"semicolons, one line without a line end",
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund",
         {{"Eva Berg", "0701234567", "Storgatan 1, 3 tr, Lund"}}},
        {"semicolons, a varying number of commas",
         "Eva;1;a,b,c\r\nBo;2;a,b\r\nCy;3;a\r\n",
         {{"Eva", "1", "a,b,c"}, {"Bo", "2", "a,b"}, {"Cy", "3", "a"}}},
        {"semicolons, addresses holding a varying number of commas",
         "Eva Berg;0701234567;Storgatan 1,3 tr,Lund\r\nBo Ek;0702345678;Kungsgatan 2,Malmö\r\n"
         "Cia Lind;0703456789;Torget 3\r\n",
         {{"Eva Berg", "0701234567", "Storgatan 1,3 tr,Lund"},
          {"Bo Ek", "0702345678", "Kungsgatan 2,Malmö"},
          {"Cia Lind", "0703456789", "Torget 3"}}},
        {"semicolons, a trailing separator and a missing last cell",
         "Eva;0701;Storgatan 1, Lund;\r\nBo;0702\r\nCy;0703;Torget 3, Ystad\r\n",
         {{"Eva", "0701", "Storgatan 1, Lund", ""},
          {"Bo", "0702"},
          {"Cy", "0703", "Torget 3, Ystad"}}},
        {"semicolons, ragged rows of full names",
         "Eva Berg;0701234567;Storgatan 1, 3 tr, Lund;\r\nBo Ek;0702345678\r\n"
         "Cia Lind;0703456789;Torget 3, Ystad\r\n",
         {{"Eva Berg", "0701234567", "Storgatan 1, 3 tr, Lund", ""},
          {"Bo Ek", "0702345678"},
          {"Cia Lind", "0703456789", "Torget 3, Ystad"}}},
        {"semicolons, a missing last cell after a value holding a comma",
         "Eva;Storgatan 1, Lund;0701\r\nBo;Torget 2, Ystad\r\nCy;Gatan 3, Malmö;0703\r\n",
         {{"Eva", "Storgatan 1, Lund", "0701"},
          {"Bo", "Torget 2, Ystad"},
          {"Cy", "Gatan 3, Malmö", "0703"}}},
        {"semicolons, amounts with a decimal comma",
         "Eva Berg;0701234567;12,5\r\nBo Ek;0702345678;7,25\r\n",
         {{"Eva Berg", "0701234567", "12,5"}, {"Bo Ek", "0702345678", "7,25"}}},
        {"semicolons, quoted values holding commas",
         "Eva;0701;\"Gatan 1, Lund\"\r\nBo;0702;\"Gatan 2, Ystad\"",
         {{"Eva", "0701", "Gatan 1, Lund"}, {"Bo", "0702", "Gatan 2, Ystad"}}},
        {"semicolons, quoted addresses holding commas and blanks",
         "Eva Berg;0701234567;\"Storgatan 1, 3 tr, Lund\"\r\n"
         "Bo Ek;0702345678;\"Kungsgatan 2, 1 tr, Malmö\"\r\n",
         {{"Eva Berg", "0701234567", "Storgatan 1, 3 tr, Lund"},
          {"Bo Ek", "0702345678", "Kungsgatan 2, 1 tr, Malmö"}}},
        {"semicolons under a header line",
         "Full Name;Mobile Number;Address\r\nEva Berg;0701234567;Storgatan 1, 3 tr, Lund\r\n",
         {{"Full Name", "Mobile Number", "Address"},
          {"Eva Berg", "0701234567", "Storgatan 1, 3 tr, Lund"}}},
        {"semicolons under a header line, a quoted name holding a comma",
         "Full Name;Mobile Number;Contact Group\r\n\"Lee, Ann\";91111111;Staff\r\n"
         "Ben;92222222;\r\n",
         {{"Full Name", "Mobile Number", "Contact Group"},
          {"Lee, Ann", "91111111", "Staff"},
          {"Ben", "92222222", ""}}},
        {"semicolons under a first line in another language",
         "Namn;Mobil\r\nEva;0701234567\r\n",
         {{"Namn", "Mobil"}, {"Eva", "0701234567"}}},
        {"semicolons in one row of a column",
         "Name\r\nAnn;Lee;x\r\n",
         {{"Name"}, {"Ann", "Lee", "x"}}},
        {"semicolons, a quoted line break stays in its row",
         "\"Full\nName\";Mobile\r\na,b,c,d",
         {{"Full\nName", "Mobile"}, {"a,b,c,d"}}},
        // Commas, with semicolons in the values.
        {"commas, a semicolon in a value",
         "Name,Mobile,Group\r\nAnn;Lee,1,A",
         {{"Name", "Mobile", "Group"}, {"Ann;Lee", "1", "A"}}},
        {"commas, one row with a semicolon in a value",
         "Lee;Ann,91111111,Staff\r\n",
         {{"Lee;Ann", "91111111", "Staff"}}},
        {"commas, semicolons inside values",
         "Eva,0701,A;B\r\nBo,0702,C;D\r\n",
         {{"Eva", "0701", "A;B"}, {"Bo", "0702", "C;D"}}},
        {"commas, semicolons and blanks inside values",
         "Eva Berg,0701234567,Storgatan 1; 3 tr\r\nBo Ek,0702345678,Kungsgatan 2\r\n",
         {{"Eva Berg", "0701234567", "Storgatan 1; 3 tr"},
          {"Bo Ek", "0702345678", "Kungsgatan 2"}}},
        {"commas, quoted addresses holding semicolons",
         "Eva Berg,0701234567,\"Storgatan 1; 3 tr; Lund\"\r\n"
         "Bo Ek,0702345678,\"Kungsgatan 2; 1 tr; Malmö\"\r\n",
         {{"Eva Berg", "0701234567", "Storgatan 1; 3 tr; Lund"},
          {"Bo Ek", "0702345678", "Kungsgatan 2; 1 tr; Malmö"}}},
        {"commas, separators inside quotes do not count",
         "\"Lee; Ann\",\"+65; 1\"\r\n",
         {{"Lee; Ann", "+65; 1"}}},
        {"commas, lines that disagree: the one making more values",
         "Namn;Mobil\r\nAnn,Lee,1,A",
         {{"Namn;Mobil"}, {"Ann", "Lee", "1", "A"}}},
        {"commas under a header line with a blank column",
         " full name ,Mobile Number,\r\nAnn,91111111,\r\n",
         {{" full name ", "Mobile Number", ""}, {"Ann", "91111111", ""}}},
        // One value a row.
        {"tabs are no separator of a CSV", "Name\tMobile\r\n", {{"Name\tMobile"}}},
        {"one column", "Name\r\nAnn\r\n", {{"Name"}, {"Ann"}}},
        {"one column of full names", "Eva Berg\r\nBo Ek\r\n", {{"Eva Berg"}, {"Bo Ek"}}},
        {"an empty file", "", {}},
        // Nothing tells them apart, or only a count does: commas, and the user is told.
        {"a tie", "Name;Mobile,Group\r\n", {{"Name;Mobile", "Group"}}, true},
        {"as many of each in every row, no blanks",
         "Eva;0701;a,b,c\r\nBo;0702;c,d,e\r\n",
         {{"Eva;0701;a", "b", "c"}, {"Bo;0702;c", "d", "e"}},
         true},
        {"as many of each in every row, full names",
         "Eva Berg;0701234567;Storgatan 1,3 tr,Lund\r\nBo Ek;0702345678;Kungsgatan 2,1 "
         "tr,Malmö\r\n",
         {{"Eva Berg;0701234567;Storgatan 1", "3 tr", "Lund"},
          {"Bo Ek;0702345678;Kungsgatan 2", "1 tr", "Malmö"}},
         true},
        {"more commas than semicolons in every row, no blanks",
         "Eva Berg;0701234567;Storgatan 1,3 tr,222 22 Lund,Sverige\r\n"
         "Bo Ek;0702345678;Kungsgatan 2,1 tr,211 22 Malmö,Sverige\r\n"
         "Cia Lind;0703456789;Torget 3,2 tr,271 39 Ystad,Sverige\r\n",
         {{"Eva Berg;0701234567;Storgatan 1", "3 tr", "222 22 Lund", "Sverige"},
          {"Bo Ek;0702345678;Kungsgatan 2", "1 tr", "211 22 Malmö", "Sverige"},
          {"Cia Lind;0703456789;Torget 3", "2 tr", "271 39 Ystad", "Sverige"}},
         true},
        {"more commas than semicolons in every row, no blanks, no numbers",
         "Eva Berg;Storgatan 1,3 tr,Lund,Sverige\r\nBo Ek;Kungsgatan 2,1 tr,Malmö,Sverige\r\n",
         {{"Eva Berg;Storgatan 1", "3 tr", "Lund", "Sverige"},
          {"Bo Ek;Kungsgatan 2", "1 tr", "Malmö", "Sverige"}},
         true},
    };
    // Each text is written as UTF-8 and read as CSV. Both the cells and the undecided flag must
    // match, so a case decided at the wrong separator fails even when the cell count happens to
    // agree.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportTable table = Read(Write("contacts.csv", c.text.toUtf8()));
        EXPECT_EQ(table.rows, c.cells);
        EXPECT_EQ(table.separatorUndecided, c.undecided);
    }
}

// Contacts in more groups than the export has fields, exported with their groups as the user
// does it and imported again into an empty address book, come back whole with their groups.
TEST_F(ImportTest, AnExportWithGroupNamesComesBackWhole)
{
    // Three groups, and two contacts that hold all three in opposite orders, so the test also
    // shows that each contact's group order comes back.
    const long staff = AddGroup("Staff"), vip = AddGroup("VIP"), board = AddGroup("Board");
    const std::vector<long> ids{Add("Eva Berg", "+46701234567",
                                    [&](CUser &c) {
                                        c.GrpIDs = {staff, vip, board};
                                    }),
                                Add("Bo Ek", "+46702345678", [&](CUser &c) {
                                    c.GrpIDs = {board, vip, staff};
                                })};

    const QString path = m_dir.filePath("contacts.csv");
    {
        // The export dialog is kept in its own block, so it is gone before its file is opened and
        // read back.
        CExportAddrBkDlg dialog;
        dialog.show();
        auto *fields = dialog.findChild<CMyCheckListBox *>("fieldList");
        // Only the full name and mobile fields are checked: two fields against three groups per
        // contact.
        for (int row = 0; row < fields->GetCount(); ++row)
            if (QStringList({"Full Name", "Mobile Number"}).contains(fields->item(row)->text()))
                fields->SetCheck(row, 1);
        // The combo index is the export delimiter's value, so choosing ExportComma selects the
        // comma entry.
        dialog.findChild<QComboBox *>("delimiterCombo")->setCurrentIndex(vexa::ui::ExportComma);
        dialog.findChild<QCheckBox *>("includeGroupsCheck")->setChecked(true);
        dialog.SetTargetPath(path);
        vexa::test::ClickOn(dialog, "exportButton");
        ASSERT_EQ(dialog.result(), QDialog::Accepted)
            << m_driver.MessageBoxTexts().join("; ").toStdString();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // DecodeText turns the exported bytes into text whatever encoding the export wrote. The
    // expected text shows each group name followed by a semicolon and each row ending with a
    // comma.
    EXPECT_EQ(vexa::core::delimited::DecodeText(file.readAll()),
              "\"Eva Berg\",\"+46701234567\",Staff;VIP;Board;,\r\n"
              "\"Bo Ek\",\"+46702345678\",Board;VIP;Staff;,\r\n");
    // The contacts and groups are deleted, so the import must create the three groups again from
    // their names rather than find them.
    std::vector<long> deleted = ids;
    ASSERT_EQ(Engine().DeleteContacts(deleted), 0);
    for (long group : {staff, vip, board})
        ASSERT_EQ(Engine().DeleteGroup(group), 0);

    Engine().SetDefImportDelimeter(vexa::ui::ImportCsv);
    SelectFile(path);
    m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
        CImportPreviewModel &preview = *dialog.Preview();
        // The trailing comma gives each row a fourth, empty cell. Only the first three columns are
        // mapped, so the empty cell is ignored.
        EXPECT_EQ(preview.Rows().value(0),
                  QStringList({"Eva Berg", "+46701234567", "Staff;VIP;Board;", ""}));
        Map(preview, {"Full Name", "Mobile Number", "Contact Group"});
        vexa::test::SavePicture(dialog, "import-own-export-with-groups.png");
        vexa::test::ClickOn(dialog, "importButton");
    });
    ProceedAtTheReport();
    EXPECT_TRUE(vexa::ui::RunAddressBookImport(nullptr));

    // Maps every group's ID to its name. A contact holding an ID with no group shows "?", so a
    // dangling ID fails the comparison.
    QHash<long, QString> groupNames;
    for (const CUserGrp &group : Groups())
        groupNames.insert(group.GrpID, group.Name);
    std::vector<CUser> contacts;
    Engine().GetAllContacts(contacts);
    QStringList imported;
    for (const CUser &contact : contacts) {
        QStringList groups;
        for (long grpID : contact.GrpIDs)
            groups << groupNames.value(grpID, "?");
        imported << contact.ContactInfoStr[0] + "|" + contact.ContactInfoStr[1] + "|"
                        + groups.join(";");
    }
    // Sorted so the comparison does not depend on the order GetAllContacts returns; each contact
    // keeps its own group order.
    imported.sort();
    EXPECT_EQ(imported, QStringList({"Bo Ek|+46702345678|Board;VIP;Staff",
                                     "Eva Berg|+46701234567|Staff;VIP;Board"}));
}

// A file that reads as well at commas as at semicolons is read at commas, and the window says
// so; the user chooses semicolons in "Separator: " and the preview is read again at them.
TEST_F(ImportTest, TheUserChoosesTheSeparatorTheFileLeavesOpen)
{
    // Each row has two semicolons and two commas and no blank after a comma, so the file reads as
    // well either way and must be left undecided.
    const QString path = Write("contacts.csv", "Eva Berg;0701234567;Storgatan 1,3 tr,Lund\r\n"
                                               "Bo Ek;0702345678;Kungsgatan 2,1 tr,Malmö\r\n");
    // This area code makes the stored mobile +46701234567 from the file's 0701234567.
    SetAddressBookKey("DefaultAreaCode", "+46");
    StartEngine();
    Engine().SetDefImportDelimeter(vexa::ui::ImportCsv);
    SelectFile(path);
    m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
        CImportPreviewModel &preview = *dialog.Preview();
        // The separator combo is shown only for an undecided CSV, here with the comma reading
        // chosen. The first cell holds everything up to the first comma, semicolons included.
        auto *separator = dialog.findChild<QComboBox *>("separatorCombo");
        ASSERT_TRUE(separator && separator->isVisible());
        EXPECT_EQ(separator->currentText(), "Comma (,)");
        EXPECT_EQ(dialog.findChild<QLabel *>("statusLabel")->text(),
                  "Import process completed. The file reads as well at commas as at semicolons: "
                  "if its columns are cut wrong, choose the separator.");
        EXPECT_EQ(preview.Rows().value(0).value(0), "Eva Berg;0701234567;Storgatan 1");
        vexa::test::SavePicture(dialog, "import-separator-undecided.png");

        separator->setFocus();
        // Moving down one entry picks the semicolon, and the preview must be read again at once.
        // That gives three columns, the address with its commas intact, and the plain status text.
        QTest::keyClick(separator, Qt::Key_Down); // as the user picks "Semicolon (;)"
        EXPECT_EQ(separator->currentText(), "Semicolon (;)");
        EXPECT_EQ(preview.columnCount(), 3);
        EXPECT_EQ(preview.Rows().value(0),
                  QStringList({"Eva Berg", "0701234567", "Storgatan 1,3 tr,Lund"}));
        EXPECT_EQ(dialog.findChild<QLabel *>("statusLabel")->text(), "Import process completed.");
        Map(preview, {"Full Name", "Mobile Number", "Address"});
        vexa::test::SavePicture(dialog, "import-separator-chosen.png");
        vexa::test::ClickOn(dialog, "importButton");
    });
    ProceedAtTheReport();
    EXPECT_TRUE(vexa::ui::RunAddressBookImport(nullptr));
    ASSERT_EQ(Engine().GetContactCount(), 2);
    long eva = 0;
    ASSERT_TRUE(Engine().FindUserIDByMobile(eva, "+46701234567"));
    EXPECT_EQ(Stored(eva).ContactInfoStr[0], "Eva Berg");
    EXPECT_EQ(Stored(eva).ContactInfoStr[AddressColumn()], "Storgatan 1,3 tr,Lund");

    // A tab-delimited file has no separator to choose.
    Engine().SetDefImportDelimeter(vexa::ui::ImportTab);
    SelectFile(Write("contacts.txt", "Eva Berg\t0701234567\r\n"));
    m_driver.OnNextDialog<CImportAddrBookDlg>([&](CImportAddrBookDlg &dialog) {
        EXPECT_FALSE(dialog.findChild<QComboBox *>("separatorCombo")->isVisible());
        vexa::test::ClickOn(dialog, "cancelButton");
    });
    EXPECT_FALSE(vexa::ui::RunAddressBookImport(nullptr));
}

// The file dialog lists the files of the type chosen in "File type: ", not always workbooks.
TEST_F(ImportTest, TheFileDialogListsTheChosenTypesFiles)
{
    // The catch-all filter that must follow the type's own filter in every case.
    const QString all = "All Files (*)";
    const struct
    {
        int type;
        QString filter;
    } cases[] = {
        {vexa::ui::ImportCsv, "Comma Separated Values Files (*.csv)"},
        {vexa::ui::ImportTab, "Tab Delimetered Files (*.txt)"},
        {vexa::ui::ImportExcel, "MS Excel Files (*.xlsx *.xls)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        CSelectImportDlg dialog;
        // The combo index is the import type's value, so each case selects its own type.
        dialog.findChild<QComboBox *>("fileTypeCombo")->setCurrentIndex(c.type);
        QStringList filters;
        QString selected;
        // The handler records the filters the browse dialog was opened with, then rejects it, so
        // the test never waits for a user.
        m_driver.OnNextDialog<QFileDialog>([&](QFileDialog &chooser) {
            filters = chooser.nameFilters();
            selected = chooser.selectedNameFilter();
            chooser.reject();
        });
        dialog.OnBrowse();
        EXPECT_EQ(filters, QStringList({c.filter, all}));
        EXPECT_EQ(selected, c.filter);
        // A rejected file dialog leaves the file field empty.
        EXPECT_TRUE(dialog.findChild<QLineEdit *>("fileEdit")->text().isEmpty());
    }
}

TEST_F(ImportTest, ARefusedRowKeepsTheChunksBeforeItAndNamesTheFirstNotStored)
{
    // The trigger aborts any insert into "User" whose ContactInfoStr1 column holds 'Row1100', so
    // one row deep in the list is refused by the database itself.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse BEFORE INSERT ON \"User\" WHEN NEW.\"ContactInfoStr1\" = "
        "'Row1100' BEGIN SELECT RAISE(ABORT, 'no Row1100'); END"));
    QList<QStringList> rows;
    // Each row gets its own mobile, 80000000 + i, so no two rows merge. The name RowN marks the
    // row's position: Row1100 is the 1101st row.
    for (int i = 0; i < 1250; ++i)
        rows.append({QStringLiteral("Row%1").arg(i), QString::number(80000000 + i), "G"});
    vexa::ui::ValidatedImport validated;
    const vexa::ui::StoreOutcome outcome
        = Import(rows, {"Full Name", "Mobile Number", "Contact Group"}, validated);
    EXPECT_EQ(outcome.result, CBaseAddrBkManager::DatabaseFailed);
    // The expected text shows 2 * ImportChunk is 1000, so chunks are 500 rows. Row1100 falls in
    // the third chunk, rows 1000 to 1499. That chunk is not kept, the first two are, and the first
    // contact not stored is Row1000, passed contact 1001 counting from one.
    EXPECT_EQ(outcome.stored, 2 * vexa::ui::ImportChunk);
    EXPECT_EQ(Engine().GetContactCount(), 2 * vexa::ui::ImportChunk);
    EXPECT_EQ(vexa::ui::StoreOutcomeText(outcome, validated.passed),
              "The database refused a contact: 1000 of the 1250 passed contacts were stored. The "
              "first contact not stored is \"Row1000\" (passed contact 1001).");
    // All 1250 rows name "G", yet it exists once, created before the first contact chunk.
    ASSERT_EQ(Groups().size(), 1u) << "the group was created once, before the contacts";
}

// A British file writes its mobiles the national way, and international ones with the trunk
// prefix in brackets: each is stored as the one international number, and a mobile the address
// book already has, however written, merges into its contact.
TEST_F(ImportTest, NationalNumbersAreStoredInternationallyAndFindTheirContact)
{
    // With +44 as the area code and duplicate checking on, a national 07700 900123 must be stored
    // as +447700900123, and a number already stored must merge.
    SetAddressBookKey("DefaultAreaCode", "+44");
    SetAddressBookKey("DuplicationCheck", "1");
    StartEngine();
    // The stored mobile that the third row, written 07700-900125, must find.
    const long kept = Add("Kim", "+447700900125");
    vexa::ui::ValidatedImport validated;
    const vexa::ui::StoreOutcome outcome
        = Import({{"Ann", "07700 900123"},
                  {"Ben", "0044 7700 900124"},
                  {"Kim Lee", "07700-900125"},
                  {"Dee", "+44 (0)7700 900126"},
                  {"Eva", "+49 (0)151 23456789"},
                  {"Fay", "+46 70 123 45 67"}},
                 {"Full Name", "Mobile Number"}, validated);
    // Six contacts: the merged one plus five new. The merged contact takes the file's name, as the
    // next check shows.
    ASSERT_EQ(outcome.result, CBaseAddrBkManager::Ok);
    EXPECT_EQ(Engine().GetContactCount(), 6) << "Kim merged, not added again";
    EXPECT_EQ(Stored(kept).ContactInfoStr[0], "Kim Lee");
    // Each form must end as one international number: 0044 becomes +44, and a bracketed (0) after
    // a country code is dropped, for +44 and +49 alike. Each number must be found exactly once and
    // stored in exactly that form.
    for (const char *mobile : {"+447700900123", "+447700900124", "+447700900126",
                               "+4915123456789", "+46701234567"}) {
        std::vector<CUser> found;
        Engine().FindContactsByMobile(found, mobile);
        ASSERT_EQ(found.size(), 1u) << mobile;
        EXPECT_EQ(found[0].ContactInfoStr[1], mobile);
    }
}

TEST_F(ImportTest, AGroupThatCannotBeCreatedStopsBeforeAnyContact)
{
    // The trigger refuses every group insert, so "Fresh" cannot be created.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse BEFORE INSERT ON \"UserGrp\" BEGIN SELECT RAISE(ABORT, 'no'); "
        "END"));
    vexa::ui::ValidatedImport validated;
    const vexa::ui::StoreOutcome outcome = Import(
        {{"Ann", "1", "Fresh"}}, {"Full Name", "Mobile Number", "Contact Group"}, validated);
    // The outcome names the group that failed, and no contact is stored, since groups are created
    // before any contact.
    EXPECT_EQ(outcome.failedGroup, "Fresh");
    EXPECT_EQ(Engine().GetContactCount(), 0);
    EXPECT_EQ(vexa::ui::StoreOutcomeText(outcome, validated.passed),
              "The contact group \"Fresh\" could not be created, so no contact was imported.");
}

TEST_F(ImportTest, CancelBeforeStoringStoresNothing)
{
    // Reports cancellation at the first question, before anything is stored.
    class AlwaysCancelled : public vexa::platform::SilentProgress
    {
    public:
        bool Cancelled() const override { return true; }
    } cancelled;
    // Three default records, each given only a name; that is enough for the store to run.
    std::vector<CUser> passed(3);
    for (CUser &record : passed)
        record.ContactInfoStr[0] = "X";
    // Although one group is passed, none may be created: the cancellation is seen before groups
    // and contacts alike.
    const auto outcome = vexa::ui::StoreImport(Engine(), passed, {"G"}, cancelled);
    EXPECT_EQ(outcome.result, CBaseAddrBkManager::Cancelled);
    EXPECT_EQ(outcome.stored, 0);
    EXPECT_EQ(Engine().GetContactCount(), 0);
    EXPECT_TRUE(Groups().empty());
}

TEST_F(ImportTest, CancelWhileStoringKeepsTheChunksStored)
{
    // The user cancels while the second chunk is stored: it is finished, the third is not begun.
    class CancelAtSecondChunk : public vexa::platform::SilentProgress
    {
    public:
        // Records each position the store reports, so Cancelled() turns true only once the
        // reported position reaches 1000, the end of the second chunk.
        void SetPos(int pos) override { m_pos = pos; }
        bool Cancelled() const override { return m_pos >= 2 * vexa::ui::ImportChunk; }

    private:
        int m_pos = 0;
    } progress;
    // 1200 records are three chunks: 500, 500 and 200.
    std::vector<CUser> passed(1200);
    for (size_t i = 0; i < passed.size(); ++i)
        passed[i].ContactInfoStr[0] = QStringLiteral("Row%1").arg(i);
    const auto outcome = vexa::ui::StoreImport(Engine(), passed, {}, progress);
    EXPECT_EQ(outcome.result, CBaseAddrBkManager::Cancelled);
    // Both chunks reported up to 1000 are kept, and the third is never started. The text names the
    // 1001st passed contact, Row1000, as the first not stored.
    EXPECT_EQ(outcome.stored, 1000);
    EXPECT_EQ(Engine().GetContactCount(), 1000);
    EXPECT_EQ(vexa::ui::StoreOutcomeText(outcome, passed),
              "The import was cancelled: 1000 of the 1200 passed contacts were stored. The first "
              "contact not stored is \"Row1000\" (passed contact 1001).");
}

TEST_F(ImportTest, AWorkbookBeyondRow65536ImportsEveryRow)
{
    // A header and 70000 rows, more than 65536. Only the first row has a date, so one date parse
    // is checked at the end.
    QList<QStringList> rows{{"Name", "Mobile", "Born"}};
    for (int i = 0; i < 70000; ++i)
        rows.append({QStringLiteral("Person %1").arg(i), QString::number(90000000 + i),
                     i == 0 ? "1980-03-05 00:00:00" : ""});
    const QString path = Workbook("big.xlsx", rows);
    // The sheet was saved as "Contacts" and is asked for in lower case, and the read must still
    // succeed.
    const ImportTable table = Read(path, vexa::ui::ImportExcel, "contacts");
    // 70000 rows come back: the header is not among them, and the last row is the last one
    // written.
    ASSERT_EQ(table.rows.size(), 70000) << "the header row is not a contact";
    EXPECT_EQ(table.rows.back()[0], "Person 69999");
    vexa::ui::ValidatedImport validated;
    const auto outcome
        = Import(table.rows, {"Full Name", "Mobile Number", "Date Of Birth"}, validated);
    // A result of 0 and 70000 contacts, so no row beyond 65536 was lost.
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(Engine().GetContactCount(), 70000);
    long first = 0;
    // The first row's 90000000 is found as +6590000000, and its date-time cell must give just the
    // date.
    ASSERT_TRUE(Engine().FindUserIDByMobile(first, "+6590000000"));
    EXPECT_EQ(Stored(first).ContactInfoDate[0].date(), QDate(1980, 3, 5));
}

TEST_F(ImportTest, ConversionFollowsTheMappingLeftToRight)
{
    // Two columns map to Gender, and the second column is unmapped, so its cell is skipped.
    // Columns are applied left to right, so a later column can only overwrite an earlier one when
    // its text is one of the choices.
    vexa::ui::CImportConverter converter(
        *Engine().ContactInfo, Engine(),
        {"Full Name", "", "Gender", "Gender", "Date Of Birth", "SMS Subscription"}, true, true);
    const CUser record
        = converter.Convert({"\"Ann Tan\"", "ignored", "female", "unknown", "05 March 1980", "no"});
    EXPECT_EQ(record.ContactInfoStr[0], "Ann Tan") << "workbook cells lose their quotes";
    // The first name is taken from the full name's first word: Ann Tan gives Ann.
    EXPECT_EQ(record.ContactInfoStr[2], "Ann") << "the first name from the full name";
    // "female" sets 1. The later "unknown" matches no choice, so the value from the earlier column
    // stays.
    EXPECT_EQ(record.ContactInfoInt[0], 1) << "a text no choice has leaves the earlier column's";
    // The expected value of SMS Subscription for the cell "no" is 1.
    EXPECT_EQ(record.ContactInfoInt[1], 1);
    EXPECT_EQ(record.ContactInfoDate[0].date(), QDate(1980, 3, 5));
    // The mapping has its own First Name column, so the empty cell there must stay empty instead
    // of being filled from the full name.
    vexa::ui::CImportConverter ownFirstName(*Engine().ContactInfo, Engine(),
                                            {"Full Name", "First Name"}, true, false);
    EXPECT_EQ(ownFirstName.Convert({"Ann Tan", ""}).ContactInfoStr[2], "")
        << "a first-name column switches the automatic one off";
    // Text that is no date gives a null QDate rather than a guessed one.
    EXPECT_EQ(vexa::ui::CImportConverter::ParseDate("not a date"), QDate());
}

TEST_F(ImportTest, TheReportFileHasItsExactBytes)
{
    // One passed and one failed record. The failed record's reason is carried in GrpIDList, as the
    // report writes it.
    std::vector<CUser> passed(1), failed(1);
    passed[0].ContactInfoStr[0] = "A";
    failed[0].ContactInfoStr[0] = "B";
    failed[0].GrpIDList = "Please enter a full name!";
    // The fixed clock, installed for the scope of the test, makes the generation line the same on
    // every run. The expected text shows day before month.
    vexa::platform::FixedClock clock(QDateTime(QDate(2013, 3, 5), QTime(14, 7, 9)));
    vexa::platform::ScopedClock installed(&clock);
    CImportReportDlg dialog;
    dialog.SetPassedContacts(passed);
    dialog.SetFailedContacts(failed);
    const QString path = m_dir.filePath("report.txt");
    // The old file is removed, then a longer text is written there, so SaveReportTo must replace
    // the whole file: leftover bytes would break the exact comparison.
    QFile::remove(path);
    Write("report.txt", "an older, longer report that must be replaced completely");
    QString error;
    ASSERT_TRUE(dialog.SaveReportTo(path, error)) << error.toStdString();
    // A border of 50 stars frames the heading, and 32 stars sit under the summary title. Every
    // line ends in CRLF, and a failed contact's line is its name, a tab and its reason.
    const QString expected = QString(50, '*')
                             + "\r\n* Vexa Import Address Book Report\r\n*\r\n"
                               "* Generation Date: 05/03/2013 14:07:09\r\n"
                             + QString(50, '*')
                             + "\r\n\r\nPASSED CONTACTS\r\n----------------\r\nA\r\n\r\n"
                               "FAILED CONTACTS\r\n----------------\r\n"
                               "B\tPlease enter a full name!\r\n\r\n"
                               "Import Address Book Summary\r\n"
                             + QString(32, '*')
                             + "\r\nTotal Passed Contacts : 1\r\nTotal Failed Contacts : 1\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The report must be UTF-16 with the FF FE mark, byte for byte as the Utf16 helper builds it
    // from the expected text.
    EXPECT_EQ(file.readAll(), Utf16(expected, true));
    // A folder that does not exist makes SaveReportTo return false with a non-empty error.
    EXPECT_FALSE(dialog.SaveReportTo(m_dir.filePath("no/such/folder/report.txt"), error));
    EXPECT_FALSE(error.isEmpty());
}
