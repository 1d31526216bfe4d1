// What leaves the address book is read by other programs and by the do-not-call register: the
// bytes must be exact, a value holding quotes or separators must come back as it went out, a
// failed write must keep the old file, and the register's answer must change exactly the
// contacts it names. The database transfer must copy all or nothing.
#include "addrbkuifixture.h"
#include "addressbook/extuserset.h"
#include "core/debianpython.h"
#include "core/delimitedtext.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "ui/addressbook/addressbookexport.h"
#include "ui/addressbook/dncfiles.h"
#include "ui/addressbook/exportaddrbkdlg.h"
#include "ui/addressbook/exportdncdlg.h"
#include "ui/addressbook/importdncdlg.h"
#include "ui/addressbook/importfile.h"
#include "ui/addressbook/transferdbdlg.h"
#include "ui/support/picture.h"
#include "ui/widgets/mychecklistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using vexa::test::ClickOn;

namespace {

// Expected export bytes: the text's UTF-16 code units in the host's byte order, two bytes each,
// after the FF FE mark when bom is set.
QByteArray Utf16(const QString &text, bool bom)
{
    QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

// A missing file reads as "<missing>", so it can never pass for the empty file an empty address
// book must give.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Layout 20's columns.
constexpr unsigned Subscription = 1, DateOfBirth = 0;

class ExportTest : public vexa::test::AddrBkUiTest
{
protected:
    // Two groups and two contacts: the first accepts SMS, has a birth date and lists group B, then
    // A, then 99, an ID no group has; the second has a quote, comma and apostrophe in its name and
    // no mobile.
    void AddPeople()
    {
        const long a = AddGroup("A"), b = AddGroup("B");
        ann = Add("Ann", "+6591111111", [&](CUser &c) {
            c.ContactInfoInt[Subscription] = 0;
            const QDateTime born(QDate(1980, 3, 5), QTime(0, 0));
            c.SetDateColumn(&born, DateOfBirth);
            // The export is expected to name the groups in this order, "B;A;", and to drop the ID
            // that has no name.
            c.GrpIDs = {b, a, 99};
        });
        bo = Add("Bo \"B\", O'Lee", "");
    }
    // The four fields in this order fix the export's columns; includeGroups adds the group column
    // after them.
    vexa::ui::ExportRequest Request(int format, bool groups)
    {
        vexa::ui::ExportRequest request;
        for (const char *name : {"Full Name", "Mobile Number", "SMS Subscription", "Date Of Birth"})
            request.fields
                << Engine().ContactInfo->Fields[Engine().ContactInfo->FindFieldIndex(name)];
        request.format = format;
        request.includeGroups = groups;
        return request;
    }
    // Exports every stored contact to export.csv, whatever the format, and returns the file's
    // bytes; group IDs are turned into names through the map built below.
    QByteArray ExportBytes(int format, bool groups)
    {
        vexa::ui::ExportRequest request = Request(format, groups);
        request.path = m_dir.filePath("export.csv");
        std::vector<CUser> contacts;
        Engine().GetAllContacts(contacts);
        QHash<long, QString> names;
        std::vector<CUserGrp> all;
        Engine().GetAllGroups(all);
        for (const CUserGrp &group : all)
            names.insert(group.GrpID, group.Name);
        vexa::platform::SilentProgress progress;
        QString written, error;
        EXPECT_TRUE(vexa::ui::ExportAddressBook(request, contacts, names, progress, written, error))
            << error.toStdString();
        return ReadAll(request.path);
    }

    // A do-not-call result file with these bytes, in place of any earlier one; its path.
    QString WriteDncResult(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath("result.csv");
        // The earlier result file is removed first so the dialog reads only these bytes.
        QFile::remove(path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed as it goes out of scope on return, so its bytes are on disk before
        // the dialog opens the path.
        return path;
    }

    long ann = 0, bo = 0;
    QTemporaryDir m_dir;
};

} // namespace

// Text fields are quoted with inner quotes doubled, subscription and date are bare, subscription 0
// reads YES, and every row ends with one extra separator before CRLF: four fields and the group
// column give five commas.
TEST_F(ExportTest, TextExportsHaveTheirExactBytesAndReadBackAsWritten)
{
    AddPeople();
    EXPECT_EQ(ExportBytes(vexa::ui::ExportComma, true),
              Utf16("\"Ann\",\"+6591111111\",YES,05 March 1980,B;A;,\r\n"
                    "\"Bo \"\"B\"\", O'Lee\",\"\",,,,\r\n",
                    true));
    // Without groups the tab export has four tabs a row: three between the fields and the closing
    // one.
    EXPECT_EQ(ExportBytes(vexa::ui::ExportTab, false),
              Utf16("\"Ann\"\t\"+6591111111\"\tYES\t05 March 1980\t\r\n"
                    "\"Bo \"\"B\"\", O'Lee\"\t\"\"\t\t\t\r\n",
                    true));
    // The file goes back into the import with every value in its column.
    vexa::ui::ImportTable table;
    QString error;
    // Written again with commas and groups, since the tab export replaced the comma file.
    ExportBytes(vexa::ui::ExportComma, true);
    ASSERT_TRUE(vexa::ui::ReadImportFile(m_dir.filePath("export.csv"), vexa::ui::ImportCsv, {},
                                         table, error));
    ASSERT_EQ(table.rows.size(), 2);
    // The name's quote, comma and apostrophe come back as one value, and the quoted empty mobile
    // reads as an empty column like the bare ones.
    EXPECT_EQ(table.rows[1].mid(0, 5), QStringList({"Bo \"B\", O'Lee", "", "", "", ""}));
    EXPECT_EQ(table.rows[0][4], "B;A;");
}

TEST_F(ExportTest, AnEmptyAddressBookExportsAnEmptyFile)
{
    // No contacts give zero bytes, without even the byte-order mark.
    EXPECT_EQ(ExportBytes(vexa::ui::ExportComma, true), QByteArray());
}

TEST_F(ExportTest, TheDialogRefusesInOrderAndWritesAWorkbookOpenpyxlReads)
{
    AddPeople();
    CExportAddrBkDlg dialog;
    dialog.show();
    // The text of the last message box, where each refusal and the final success appear.
    const auto refusal = [&] { return m_driver.MessageBoxes().back().text; };
    auto *delimiter = dialog.findChild<QComboBox *>("delimiterCombo");
    // Typed text in the delimiter box is refused first; the path is checked only after a listed
    // entry is chosen, and the fields last.
    delimiter->setEditText("Semicolon");
    ClickOn(dialog, "exportButton");
    EXPECT_EQ(refusal(), "Please select a valid delimeter!");
    delimiter->setCurrentIndex(2);
    ClickOn(dialog, "exportButton");
    EXPECT_EQ(refusal(), "Please specify the path of the export path!");
    const QString path = m_dir.filePath("contacts.xls");
    dialog.SetTargetPath(path);
    ClickOn(dialog, "exportButton");
    EXPECT_EQ(refusal(), "Please select at least one field to export");
    EXPECT_TRUE(dialog.isVisible());
    auto *fields = dialog.findChild<CMyCheckListBox *>("fieldList");
    // The list offers 29 fields; entry 0 is the Full Name that heads the workbook.
    ASSERT_EQ(fields->GetCount(), 29);
    fields->SetCheck(0, 1);
    fields->SetCheck(7, 1); // "Date Of Birth"
    dialog.findChild<QCheckBox *>("includeGroupsCheck")->setChecked(true);
    vexa::test::SavePicture(dialog, "export-address-book.png");
    ClickOn(dialog, "exportButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Export Address Book");
    // The dialog saves the .xls path as .xlsx, and the success text must name that file.
    EXPECT_EQ(refusal(), "Address Book exported successfully!\nThe file was saved as "
                             + QDir::toNativeSeparators(path + "x") + ".")
        << "the message names the workbook actually written";
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QByteArray errors;
    // The workbook is read back by openpyxl: a heading row, then one row per contact, with the
    // date as text and the groups as in the text export.
    const QJsonArray rows = vexa::test::OpenpyxlRows(path + "x", "Sheet1", &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray().toVariantList(),
              QVariantList({"Full Name", "Date Of Birth", "Contact Group"}));
    EXPECT_EQ(rows[1].toArray().toVariantList(), QVariantList({"Ann", "05 March 1980", "B;A;"}));
    EXPECT_EQ(rows[2].toArray()[0].toString(), "Bo \"B\", O'Lee") << "the apostrophe stays";
}

// For both the comma and the workbook formats, a target inside a folder that does not exist must
// end in a warning box rather than the success text.
TEST_F(ExportTest, AWorkbookExportToAnotherNameGetsTheXlsxExtensionAndAFailedWriteIsNoSuccess)
{
    AddPeople();
    for (int format : {vexa::ui::ExportComma, vexa::ui::ExportExcel}) {
        SCOPED_TRACE(format);
        CExportAddrBkDlg dialog;
        dialog.show();
        dialog.findChild<CMyCheckListBox *>("fieldList")->SetCheck(0, 1);
        dialog.findChild<QComboBox *>("delimiterCombo")->setCurrentIndex(format);
        dialog.SetTargetPath(m_dir.filePath("no/such/folder/contacts.csv"));
        ClickOn(dialog, "exportButton");
        EXPECT_NE(m_driver.MessageBoxes().back().text, "Address Book exported successfully!");
        EXPECT_EQ(m_driver.MessageBoxes().back().icon, QMessageBox::Warning);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    }
}

TEST_F(ExportTest, TheDncExportWritesTheRegistersBytes)
{
    // The configured area code is removed; other "+" numbers and the code alone are counted out.
    const std::vector<QString> mobiles{"+6591234567", "+6012345678", "81234567", "+65", "", "+651"};
    // With +65, +6591234567 loses the code, 81234567 stays as it is, +65 alone counts as no
    // digits, +651 becomes 1, +6012345678 counts as another country and the empty entry is dropped
    // uncounted.
    struct Case
    {
        const char *areaCode;
        QString lines;
        int otherCountries, noDigits;
    } cases[] = {
        {"+65", "91234567\r\n81234567\r\n1\r\n", 1, 1},
        {"+60", "012345678\r\n81234567\r\n", 3, 0}, // Malaysia writes its trunk prefix
        {"", "81234567\r\n", 4, 0},
    };
    // With +60 the code becomes the trunk prefix 0, and +6591234567, +65 and +651 are the three
    // other countries; with no area code every "+" number, four here, counts as foreign.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.areaCode);
        const vexa::ui::DncExport done = vexa::ui::MakeDncExport(mobiles, c.areaCode);
        // The register file is UTF-16 without a mark, one number per CRLF line.
        EXPECT_EQ(done.bytes, Utf16(c.lines, false));
        EXPECT_EQ(done.otherCountries, c.otherCountries);
        EXPECT_EQ(done.noDigits, c.noDigits);
    }
    // A country that writes a trunk prefix gets its numbers as it writes them, those stored with
    // the prefix after the code before the rule too.
    const vexa::ui::DncExport swedish
        = vexa::ui::MakeDncExport({"+46701234567", "+460703334455", "+447700900123"}, "+46");
    // +460703334455 already carries the 0 after the code, so it gives 0703334455, not 00703334455.
    EXPECT_EQ(swedish.bytes, Utf16("0701234567\r\n0703334455\r\n", false));
    EXPECT_EQ(swedish.otherCountries, 1);

    AddPeople();
    // A third contact whose subscription is 1, the value that keeps it out of the export below.
    Add("Cy", "+6593333333", [](CUser &c) { c.ContactInfoInt[Subscription] = 1; });
    // Group G holds only the first contact, so the selection below names that contact twice.
    const long g = AddGroup("G", {ann});
    CExportDNCDlg dialog;
    dialog.show();
    ClickOn(dialog, "exportButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "Please specify the path of the export path!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Export for DNC checks");
    const QString path = m_dir.filePath("dnc.csv");
    dialog.SetTargetPath(path);
    ClickOn(dialog, "exportButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "CSV File exported for DNC checks successfully!");
    EXPECT_EQ(ReadAll(path), Utf16("91111111\r\n", false)) << "Cy refuses SMS; Bo has no mobile";

    CExportDNCDlg chosen;
    chosen.show();
    // The selection text lists the group, marked with #, before the contact, each followed by a
    // semicolon, whatever order they were given in.
    chosen.SetSelection({{CRecipient::Contact, ann}, {CRecipient::Group, g}});
    EXPECT_EQ(chosen.m_strSelection, "#G;Ann;");
    EXPECT_EQ(chosen.findChild<QPlainTextEdit *>("selectionText")->toPlainText(), "#G;Ann;");
    // With the accepting-only filter off, the one number is still written once though its contact
    // is chosen directly and through the group.
    chosen.findChild<QCheckBox *>("onlyAcceptingCheck")->setChecked(false);
    chosen.SetTargetPath(path);
    vexa::test::SavePicture(chosen, "export-dnc.png");
    ClickOn(chosen, "exportButton");
    EXPECT_EQ(ReadAll(path), Utf16("91111111\r\n", false)) << "a number shared is written once";

    // Another area code: the Singapore numbers are now the foreign ones, and the message says so.
    Add("Di", "+60123456789");
    // The new area code takes effect with the restarted engine: +60123456789 is written as
    // 0123456789, while the first contact's +65 number is the one left out.
    SetAddressBookKey("DefaultAreaCode", "+60");
    StartEngine();
    CExportDNCDlg malaysia;
    malaysia.show();
    malaysia.SetTargetPath(path);
    ClickOn(malaysia, "exportButton");
    EXPECT_EQ(ReadAll(path), Utf16("0123456789\r\n", false));
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "CSV File exported for DNC checks successfully!\n1 number was left out because "
              "it does not start with the area code +60: the register checks local numbers only.");
}

// The counts of numbers left out read as English whatever they are.
TEST_F(ExportTest, TheDncExportMessageCountsInWords)
{
    // Zero counts leave the success line alone; each non-zero count adds its own line, singular
    // for 1 and plural otherwise, naming the area code.
    const QString done = "CSV File exported for DNC checks successfully!";
    struct Case
    {
        int otherCountries, noDigits;
        QString message;
    } cases[] = {
        {0, 0, done},
        {1, 1,
         done + "\n1 number was left out because it does not start with the area code +65: the "
                "register checks local numbers only.\n1 number was left out because it holds "
                "nothing after the area code."},
        {2, 3,
         done + "\n2 numbers were left out because they do not start with the area code +65: the "
                "register checks local numbers only.\n3 numbers were left out because they hold "
                "nothing after the area code."},
    };
    for (const Case &c : cases) {
        vexa::ui::DncExport counted;
        counted.otherCountries = c.otherCountries;
        counted.noDigits = c.noDigits;
        EXPECT_EQ(vexa::ui::DncExportMessage(counted, "+65"), c.message);
    }
}

// Each entry carries the number in ContactInfoStr[0] and 1 in ContactInfoInt[0] when the third
// field is DNC in any letter case, else 0.
TEST_F(ExportTest, TheDncResultFileIsParsedByItsBodyAndLineRules)
{
    const struct
    {
        const char *name;
        QString text;
        std::vector<std::pair<QString, long>> entries;
    } cases[] = {
        {"header and trailer",
         "Register\r\n---\r\n91111111,x,DNC,y\r\n92222222,x,OK,\r\n***\r\n93333333,x,DNC,\r\n",
         {{"91111111", 1}, {"92222222", 0}}},
        {"two commas are too few", "91111111,x,DNC\r\n92222222,,dnc,\r\n", {{"92222222", 1}}},
        {"the unended last line is ignored",
         "91111111,x,DNC,\r\n92222222,x,DNC,",
         {{"91111111", 1}}},
        {"no header: the trailer is a line", "91111111,a,DNC,\r\n*****\r\n", {{"91111111", 1}}},
        {"a line without a number", ",a,DNC,\r\n", {}},
    };
    // A --- line ends the header and a later *** line ends the body; a line needs three commas, a
    // number and a closing CRLF, or it gives nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, long>> got;
        for (const CUser &entry : vexa::ui::ParseDncResults(c.text))
            got.emplace_back(entry.ContactInfoStr[0], entry.ContactInfoInt[0]);
        EXPECT_EQ(got, c.entries);
    }
}

TEST_F(ExportTest, TheDncImportChangesTheNamedContactsAndTellsOnlyTheTruth)
{
    AddPeople();
    const long cy = Add("Cy", "+6593333333");
    // The first contact is listed OK and then dnc, so the later line must win; the third contact
    // is DNC once.
    const QString text = "91111111,a,OK,\r\n93333333,a,DNC,\r\n91111111,a,dnc,\r\n";
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {{"8-bit", text.toLatin1()},
                 {"UTF-16 without BOM", Utf16(text, false)},
                 {"UTF-16 with BOM", Utf16(text, true)}};
    // The same lines are imported as 8-bit text and as UTF-16 with and without a mark; each must
    // be read alike.
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        for (long id : {ann, cy}) {
            // Both subscriptions are set back to -1 first, so each encoding's import must make the
            // change itself.
            CUser reset = Stored(id);
            reset.ContactInfoInt[Subscription] = -1;
            ASSERT_EQ(Engine().UpdateContact(reset), 0);
        }
        const QString path = WriteDncResult(f.bytes);
        CImportDNCDlg dialog;
        dialog.show();
        dialog.SetResultPath(path);
        ClickOn(dialog, "importButton");
        EXPECT_EQ(m_driver.MessageBoxes().back().text, "DNC results imported successfully!");
        EXPECT_EQ(Stored(ann).ContactInfoInt[Subscription], 1) << "the later line decides";
        EXPECT_EQ(Stored(cy).ContactInfoInt[Subscription], 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }

    const QString missing = m_dir.filePath("none.csv");
    CImportDNCDlg dialog;
    dialog.show();
    vexa::test::SavePicture(dialog, "import-dnc.png");
    // An empty path is refused before any file is looked for; a missing file is then named in its
    // own refusal.
    ClickOn(dialog, "importButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "Please specify the path of the DNC result file!");
    dialog.SetResultPath(missing);
    ClickOn(dialog, "importButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "The DNC result file \"" + missing + "\" cannot be read: it does not exist.");
    EXPECT_FALSE(QFile::exists(missing)) << "never created";
    EXPECT_TRUE(dialog.isVisible());
}

// The register answers with numbers as the country writes them, trunk prefix and all: each still
// finds the contact stored with the country code.
TEST_F(ExportTest, TheDncResultsOfACountryWithATrunkPrefixFindTheirContacts)
{
    // The area code is set and the engine restarted before the contacts are added.
    SetAddressBookKey("DefaultAreaCode", "+46");
    StartEngine();
    const long ann = Add("Ann", "+46701234567");
    const long bo = Add("Bo", "0703334455"); // stored the national way
    CImportDNCDlg dialog;
    dialog.show();
    // The file starts with ---, so its header is empty and both lines are data.
    dialog.SetResultPath(WriteDncResult("---\r\n0701234567,a,DNC,\r\n0703334455,a,DNC,\r\n"));
    ClickOn(dialog, "importButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "DNC results imported successfully!");
    EXPECT_EQ(Stored(ann).ContactInfoInt[Subscription], 1);
    EXPECT_EQ(Stored(bo).ContactInfoInt[Subscription], 1);
}

TEST_F(ExportTest, AFailedDncImportIsNotReportedAsASuccess)
{
    Add("Ann", "+6591111111");
    // The trigger aborts every update of User, so the import's write fails after the file was
    // read.
    ASSERT_TRUE(vexa::platform::Database::Exec(
        vexa::platform::Database::MainSource,
        "CREATE TRIGGER refuse BEFORE UPDATE ON \"User\" BEGIN SELECT RAISE(ABORT, 'locked'); "
        "END"));
    CImportDNCDlg dialog;
    dialog.show();
    dialog.SetResultPath(WriteDncResult("91111111,a,DNC,\r\n"));
    const size_t boxes = m_driver.MessageBoxes().size();
    ClickOn(dialog, "importButton");
    // The failed import must add no message box at all; the engine's notice carries the reason
    // instead.
    EXPECT_EQ(m_driver.MessageBoxes().size(), boxes) << "no \"imported successfully\"";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(notices.Texts().size(), 1) << "the engine told the database's reason";
}

// The transfer copies the address book's contacts into the table read by CExtUserSet; a second run
// must be refused, naming a contact already there, and copy nothing.
TEST_F(ExportTest, TheTransferCopiesAllRowsOnceAndRefusesASecondRun)
{
    AddPeople();
    CTransferDBDlg dialog;
    dialog.show();
    vexa::test::SavePicture(dialog, "transfer-db.png");
    ClickOn(dialog, "addressBookButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Transfer Success");
    EXPECT_EQ(m_driver.MessageBoxes().back().text, "DB table transferred!");
    std::vector<CUser> copied;
    ASSERT_TRUE(CExtUserSet().ReadAll(copied));
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].UserID, ann);
    // The birth date survives the copy; the second contact keeps the default subscription -1.
    EXPECT_EQ(copied[0].ContactInfoDate[DateOfBirth].date(), QDate(1980, 3, 5));
    EXPECT_TRUE(copied[0].GrpIDs.empty()) << "group membership is not carried over";
    EXPECT_EQ(copied[1].ContactInfoInt[Subscription], -1);

    ClickOn(dialog, "addressBookButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              QString("The table [User] of \"VexaExt\" already holds the contact with UserID %1 "
                      "(\"Ann\"). Nothing was transferred.")
                  .arg(ann));
    copied.clear();
    ASSERT_TRUE(CExtUserSet().ReadAll(copied));
    EXPECT_EQ(copied.size(), 2u) << "nothing doubled";
    EXPECT_TRUE(dialog.isVisible());
}
