// The appointment import reads files people export from other programs: a file's encoding and
// its quotes must not change what lands in which column, each row must become the appointment
// it describes (times, books, contacts, reminders), the report must say exactly what was stored,
// and a cancelled import must store nothing.
#include "apptuifixture.h"

#include "core/delimitedtext.h"
#include "platform/progress.h"
#include "ui/scheduling/appointmentpage.h"
#include "ui/scheduling/apptimport.h"
#include "ui/scheduling/importapptdlg.h"
#include "ui/support/picture.h"

#include <QCheckBox>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

using namespace vexa::ui::apptimport;
using vexa::test::ClickOn;
using vexa::test::Find;

namespace {

// Builds little-endian UTF-16: each code unit low byte first, with the FF FE mark in front when
// bom is set; 'ë' (U+00EB) becomes EB 00.
QByteArray Utf16(const QString &text, bool bom)
{
    QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Each case is decoded, cut into lines and then into fields, whatever the encoding, quoting or
// line ends.
TEST(ApptImportParse, FieldsOfLinesInEveryEncoding)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
        QList<QStringList> lines;
    } cases[] = {
        {"plain fields, CR LF lines, last line unterminated",
         "Dr Tan,Ann,9:00\r\nDr Lim,Bob,10:30",
         {{"Dr Tan", "Ann", "9:00"}, {"Dr Lim", "Bob", "10:30"}}},
        {"a quoted field keeps its comma", "\"Tan, Ann\",91234567\r\n", {{"Tan, Ann", "91234567"}}},
        {"a quoted field in the middle", "x,\"quoted\",y\r\n", {{"x", "quoted", "y"}}},
        {"an unterminated quote takes the rest of the line",
         "a,\"open, rest\r\nb,c\r\n",
         {{"a", "open, rest"}, {"b", "c"}}},
        {"a trailing comma adds no field", "a,b,\r\n", {{"a", "b"}}},
        {"UTF-16 without a byte-order mark", Utf16("Zoë,9:05\r\n", false), {{"Zoë", "9:05"}}},
        {"UTF-16 with its byte-order mark", Utf16("陈,9:05\r\n", true), {{"陈", "9:05"}}},
        {"8-bit text", "Zo\xEB,9:05\r\n", {{"Zoë", "9:05"}}},
        {"LF alone ends a line", "a,9:00\nb,9:30\n", {{"a", "9:00"}, {"b", "9:30"}}},
        {"CR alone ends a line", "a,9:00\rb,9:30", {{"a", "9:00"}, {"b", "9:30"}}},
        {"mixed ends, CR LF counted once", "a\r\nb\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
    };
    // The steps run in the importer's order: DecodeText, then SplitLines, then SplitFields on each
    // line.
    for (const auto &c : cases) {
        const QStringList lines = SplitLines(vexa::core::delimited::DecodeText(c.bytes));
        QList<QStringList> fields;
        for (const QString &line : lines)
            fields << SplitFields(line);
        EXPECT_EQ(fields, c.lines) << c.what;
    }
    // The widest line decides: 4 from "a,b,c,d", while the empty line adds no column.
    EXPECT_EQ(CountColumns({"a,b", "a,b,c,d", ""}), 4);
    // Blanks, dashes, dots, slashes, brackets, the en dash and the no-break space are dropped; a
    // "+" after digits ends the number ("91+23" gives "91"), and the extension's digit is not
    // kept.
    EXPECT_EQ(CleanMobile("+65 9123 4567"), "+6591234567");
    EXPECT_EQ(CleanMobile("(065) 9123-45.67 ext 2"), "06591234567");
    EXPECT_EQ(CleanMobile("91+23"), "91");
    EXPECT_EQ(CleanMobile("0151/23456789"), "015123456789");
    EXPECT_EQ(CleanMobile(QString::fromUtf8("070\u2013333\u00A044 55")), "0703334455");
    EXPECT_EQ(CleanMobile("+ "), "");
}

class ApptImportTest : public vexa::test::ApptUiTest
{
protected:
    // One 30-minute appointment on 1 July 2026 for a row that names no duration, with a first
    // reminder saying "See you".
    Settings Defaults() const
    {
        Settings settings;
        settings.date = QDate(2026, 7, 1);
        settings.duration = 30;
        settings.prefer = QTime(8, 0);
        settings.reminderNum = 1;
        settings.message = "See you";
        return settings;
    }
    // Field for each file column in turn; -1 leaves the seventh column unused.
    const std::vector<int> mapping{
        BookName, RecipientName, RecipientMobile, StartTime, Duration, Subject, -1};
};

// A progress whose user has already pressed Cancel.
class CancelledProgress : public vexa::platform::SilentProgress
{
public:
    // Answers true on the first ask, so Run must store nothing.
    bool Cancelled() const override { return true; }
};

TEST_F(ApptImportTest, RowsBecomeAppointmentsWithTheirBooksContactsAndTimes)
{
    // Rows run through Run are stored, and the report lists why a row was skipped, numbered from
    // 1.
    Importer importer(m_appts, &AddressBook(), Defaults(), mapping);
    const std::vector<QStringList> rows{
        {"Dr Tan", "Ann", "+65 9123 4567", "9:5", "", ""},
        {"", "Bob", "", "22:00", "90", "Night shift"},
        {"Dr Tan", "Cid", "91111111", "9.30", "", "x"}, // a dot is no time: skipped
        {"dr tan", "", "", "10:00", "0", ""},
        {"", "Dee", "", "23:00", "90", "Past midnight"}, // would end at 00:30: skipped
        {"", "Eve", "", "10:00", "1500", "A day long"},  // would end at 11:00 the next day
        {"", "Fay", "", "23:30", "30", "To midnight"},   // 24:00 is the next day's 00:00
    };
    std::vector<CApptItem> imported;
    vexa::platform::SilentProgress progress;
    // Run returns 0 when it finishes; only three of the seven rows become appointments.
    ASSERT_EQ(importer.Run(rows, progress, imported), 0);
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_EQ(importer.SkippedRows(),
              QStringList({"Row 5: the appointment would end on another day (90 minutes)",
                           "Row 6: the appointment would end on another day (1500 minutes)",
                           "Row 7: the appointment would end on another day (30 minutes)"}))
        << "a row without a time is skipped silently; one ending on another day says why";
    std::vector<CApptBookItem> books;
    m_appts.GetApptBookList(books);
    ASSERT_EQ(books.size(), 2u) << "one new book for the rows that name it";
    const int tan = m_appts.GetApptBookID("Dr Tan");

    const CApptItem &ann = imported[0];
    EXPECT_EQ(ann.ApptBookID, tan);
    // "9:5" reads as 09:05, and with no duration the default 30 minutes ends it at 09:35.
    EXPECT_EQ(QTime(ann.StartHour, ann.StartMinute), QTime(9, 5));
    EXPECT_EQ(QTime(ann.EndHour, ann.EndMinute), QTime(9, 35));
    // An empty subject becomes the name plus " 's Appt".
    EXPECT_EQ(ann.Subject, "Ann 's Appt");
    EXPECT_EQ(ann.SMSReminder, 1);
    EXPECT_EQ(ann.IsFirstSMS, 1);
    EXPECT_EQ(ann.Message1, "See you");
    ASSERT_EQ(ann.Recipients.size(), 1u);
    QString mobile;
    ASSERT_TRUE(AddressBook().GetMobileByUserID(ann.Recipients.front().RecipientID, mobile));
    EXPECT_EQ(mobile, "+6591234567") << "the number kept whole, not cut at its first blank";

    const CApptItem &bob = imported[1];
    EXPECT_EQ(bob.ApptBookID, tan) << "an empty book cell keeps the row before's";
    EXPECT_EQ(QTime(bob.EndHour, bob.EndMinute), QTime(23, 30)) << "22:00 plus 90 minutes";
    EXPECT_EQ(bob.SMSReminder, 0) << "no number, no reminder";
    EXPECT_TRUE(bob.Recipients.empty());

    // The fourth row has no name and no subject; its duration "0" falls back to the default 30, so
    // 10:00 ends at 10:30, and "dr tan" finds the same book as "Dr Tan".
    const CApptItem &generic = imported[2];
    EXPECT_EQ(generic.Subject, "Generic Appointment");
    EXPECT_EQ(QTime(generic.EndHour, generic.EndMinute), QTime(10, 30));
    std::vector<CApptItem> stored;
    m_appts.GetAllAppointments(stored);
    EXPECT_EQ(stored.size(), 3u);
}

// A file written the national way, or with the trunk prefix after the country code, names the
// contacts the address book stores internationally: the reminders go to them, and no second
// contact is made for the same mobile.
TEST_F(ApptImportTest, ANationalNumberFindsItsContact)
{
    // With "+46" as the area code, "070-123 45 67" drops its leading 0 and becomes +46701234567,
    // the stored contact's number.
    AddressBook().DefaultAreaCode = "+46";
    const long ann = AddContact("Ann", "+46701234567");
    Importer importer(m_appts, &AddressBook(), Defaults(), mapping);
    CApptItem first, second;
    ASSERT_TRUE(importer.ConvertRow({"", "Ann", "070-123 45 67", "9:00", "", ""}, first));
    // "0046 …" is read as +46, giving +46707654321, a new contact and a count of 2.
    ASSERT_TRUE(importer.ConvertRow({"", "Bob", "0046 70 765 43 21", "9:30", "", ""}, second));
    ASSERT_EQ(first.Recipients.size(), 1u);
    EXPECT_EQ(first.Recipients.front().RecipientID, ann);
    ASSERT_EQ(second.Recipients.size(), 1u);
    QString mobile;
    ASSERT_TRUE(AddressBook().GetMobileByUserID(second.Recipients.front().RecipientID, mobile));
    EXPECT_EQ(mobile, "+46707654321");
    EXPECT_EQ(AddressBook().GetContactCount(), 2);

    // A "+" number written with the trunk prefix after its code is stored without it, and the
    // next row that names it finds that contact.
    CApptItem third, fourth;
    ASSERT_TRUE(importer.ConvertRow({"", "Cat", "+44 (0)7700 900123", "10:00", "", ""}, third));
    ASSERT_TRUE(importer.ConvertRow({"", "Cat", "+44 (0)7700 900123", "10:30", "", ""}, fourth));
    ASSERT_EQ(third.Recipients.size(), 1u);
    ASSERT_EQ(fourth.Recipients.size(), 1u);
    EXPECT_EQ(fourth.Recipients.front().RecipientID, third.Recipients.front().RecipientID);
    // Only one contact is added for both rows, which brings the count to 3.
    EXPECT_EQ(AddressBook().GetContactCount(), 3);
}

TEST_F(ApptImportTest, WithoutAnAddressBookTheReminderStaysOff)
{
    // With no address book the mobile has nowhere to go, so the row is stored with no reminder and
    // no recipient.
    Importer importer(m_appts, nullptr, Defaults(), mapping);
    CApptItem appt;
    ASSERT_TRUE(importer.ConvertRow({"", "Ann", "91234567", "9:00", "", ""}, appt));
    EXPECT_EQ(appt.SMSReminder, 0);
    EXPECT_EQ(appt.IsFirstSMS, 0);
    EXPECT_TRUE(appt.Recipients.empty());
}

TEST_F(ApptImportTest, ACancelledImportStoresNoAppointment)
{
    Importer importer(m_appts, &AddressBook(), Defaults(), mapping);
    std::vector<CApptItem> imported;
    CancelledProgress cancelled;
    // A cancelled Run returns -1.
    EXPECT_EQ(importer.Run({{"", "Ann", "91234567", "9:00", "", ""}}, cancelled, imported), -1);
    std::vector<CApptItem> stored;
    m_appts.GetAllAppointments(stored);
    EXPECT_TRUE(stored.empty());
}

TEST_F(ApptImportTest, TheReportListsWhatWasStored)
{
    CApptItem appt;
    appt.ApptName = "Appt7";
    appt.Subject = "Scaling";
    appt.ApptYr = 2026, appt.ApptMonth = 7, appt.ApptDay = 1;
    appt.StartHour = 9, appt.StartMinute = 5;
    // The generation line prints this time as dd/MM/yyyy HH:mm:ss.
    const QDateTime now(QDate(2026, 6, 12), QTime(9, 30, 15));
    const QStringList expected{
        QString(51, '*'),
        "* Vexa Import Appointment Report",
        "*",
        "* Generation Date: 12/06/2026 09:30:15",
        QString(51, '*'),
        "",
        "List of successful Appointment imported",
        QString(40, '-'),
        "01/07/2026 09:05\tAppt7\tDefault\t\tScaling",
        "",
        "",
        "Import Appointment Process Summary",
        QString(38, '*'),
        "Total Imported Appointment : 1",
    };
    // Book 0 is named "Default"; any other ID gets an empty name.
    const auto bookName = [](int id) { return id == 0 ? QString("Default") : QString(); };
    EXPECT_EQ(ReportLines(now, {appt}, bookName), expected);
    // The skipped rows go in after the line of the last appointment stored, before the summary.
    const QStringList withSkipped = expected.mid(0, 9)
                                    + QStringList{"", "List of rows not imported",
                                                  QString(40, '-'), "Row 3: why"}
                                    + expected.mid(9);
    QTemporaryDir dir;
    const QString folder = dir.filePath("logs/appts");
    QString error;
    // The folder "logs/appts" does not exist yet; WriteReport has to make it.
    ASSERT_TRUE(WriteReport(folder, now, {appt}, bookName, {"Row 3: why"}, error))
        << error.toStdString();
    bool bom = false;
    // The file name holds the date and the hour and minute (20260612 0930), not the seconds.
    const QString text = ReadUtf16(folder + "/Vexa Import Log 20260612 0930.txt", bom);
    EXPECT_TRUE(bom);
    // Lines end with CR LF, the last one too.
    EXPECT_EQ(text, withSkipped.join("\r\n") + "\r\n");
}

TEST_F(ApptImportTest, ThePageImportsAFileAndWritesTheReportOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("appointments.csv");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A header line and two rows, written as UTF-16 with its mark.
        out.write(Utf16("Book,Name,Mobile,Start\r\nDr Tan,Ann,+65 9123 4567,9:00\r\n"
                        "Dr Tan,Bob,98765432,10:00\r\n",
                        true));
    }
    const QString logs = dir.filePath("logs");
    const auto page = vexa::test::Shown<CAppointmentPage>(1000, 640);
    // The same file is imported twice, first without the report and then with it, so four
    // appointments are stored in all.
    for (const bool report : {false, true}) {
        m_driver.OnNextDialog<QFileDialog>(
            [&](QFileDialog &chooser) { vexa::test::SaveAs(chooser, file); });
        m_driver.OnNextDialog<CImportApptDlg>([&](CImportApptDlg &import) {
            EXPECT_EQ(import.Grid().rowCount(), 4);
            EXPECT_EQ(import.Grid().columnCount(), 4);
            // Headers are set by name, which decides what each column holds.
            const char *names[]
                = {"Appt Book Name", "recipient name", "Recipient Mobile No.", "Appt Start Time"};
            for (int column = 0; column < 4; ++column)
                import.Grid().SetHeader(column, names[column]);
            Find<QPlainTextEdit>(import, "messageEdit")->setPlainText("See you");
            Find<QLineEdit>(import, "logPathEdit")->setText(logs);
            Find<QCheckBox>(import, "saveReportCheck")->setChecked(report);
            if (report)
                vexa::test::SavePicture(import, "appointment-import.png");
            ClickOn(import, "importButton");
        });
        page->OnImportAppointment();
        // Two rows imported and one skipped, the header line.
        EXPECT_EQ(m_driver.MessageBoxTexts().back(), ClosingMessage(2, 1))
            << "the header line is a row skipped";
        // The folder is made only by the run with the box ticked, so it is absent after the first
        // run.
        EXPECT_EQ(QDir(logs).exists(), report) << "the report only with its box ticked";
    }
    std::vector<CApptItem> stored;
    m_appts.GetAllAppointments(stored);
    EXPECT_EQ(stored.size(), 4u) << "the header line is a row like any other: no time, skipped";
    const QStringList reports = QDir(logs).entryList(QDir::Files);
    // Only the second run wrote a report, and it counts that run's two appointments.
    ASSERT_EQ(reports.size(), 1);
    bool bom = false;
    const QString text = ReadUtf16(QDir(logs).filePath(reports.front()), bom);
    EXPECT_TRUE(bom);
    EXPECT_TRUE(text.contains("Total Imported Appointment : 2"));
}

// The import's last word says what happened: success only where every row became an
// appointment. A file whose every row was skipped used to end with "Appointment imported
// successfully!" while nothing was stored.
TEST_F(ApptImportTest, TheClosingMessageCountsTheRowsSkipped)
{
    // Expected closing texts: the count, then the rule a row has to meet to be imported.
    const QString partly = "2 appointments imported, 1 row skipped.\nA row is imported when its "
                           "\"Appt Start Time\" column holds a time such as 9:30 and the "
                           "appointment ends on the same day.";
    const QString none = "0 appointments imported, 3 rows skipped.\nA row is imported when its "
                         "\"Appt Start Time\" column holds a time such as 9:30 and the "
                         "appointment ends on the same day.";
    const struct
    {
        const char *name;
        QString text;
        QString message;
        QMessageBox::Icon icon;
        size_t stored;
    } cases[] = {
        {"every row imported, a blank line between",
         "Dr Tan,Ann,9:00\r\n,,\r\nDr Tan,Bob,10:00\r\n", "Appointment imported successfully!",
         QMessageBox::Information, 2},
        {"a row without a start time", "Dr Tan,Ann,9:00\r\nDr Tan,Cat,soon\r\nDr Tan,Bob,10:00\r\n",
         partly, QMessageBox::Information, 2},
        {"every row skipped", "Dr Tan,Ann,9.00\r\nDr Tan,Bob,\r\nDr Tan,Cat,23:50\r\n", none,
         QMessageBox::Warning, 0},
        {"no row at all", "", "The file holds no appointment: nothing was imported.",
         QMessageBox::Warning, 0},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("appointments.csv");
    const auto page = vexa::test::Shown<CAppointmentPage>(1000, 640);
    m_driver.PictureOfMessageBox("1 row skipped", "appointment-import-skipped.png");
    // A running total of the store, so each case is checked only on what it added.
    size_t stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.text.toUtf8());
        }
        m_driver.OnNextDialog<QFileDialog>(
            [&](QFileDialog &chooser) { vexa::test::SaveAs(chooser, file); });
        m_driver.OnNextDialog<CImportApptDlg>([&](CImportApptDlg &import) {
            const char *names[] = {"Appt Book Name", "Recipient Name", "Appt Start Time"};
            // Only as many headers as the grid has columns, up to three; the empty file gives a
            // grid with none.
            for (int column = 0; column < import.Grid().columnCount() && column < 3; ++column)
                import.Grid().SetHeader(column, names[column]);
            Find<QLineEdit>(import, "durationEdit")->setText("30");
            Find<QPlainTextEdit>(import, "messageEdit")->setPlainText("See you");
            Find<QCheckBox>(import, "saveReportCheck")->setChecked(false);
            ClickOn(import, "importButton");
        });
        page->OnImportAppointment();
        ASSERT_FALSE(m_driver.MessageBoxes().empty());
        EXPECT_EQ(m_driver.MessageBoxes().back().text, c.message);
        EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Import Appointment");
        EXPECT_EQ(m_driver.MessageBoxes().back().icon, c.icon);
        std::vector<CApptItem> all;
        m_appts.GetAllAppointments(all);
        EXPECT_EQ(all.size() - stored, c.stored);
        stored = all.size();
    }
    // With a count of one the message uses "appointment" and "row".
    EXPECT_TRUE(ClosingMessage(1, 1).startsWith("1 appointment imported, 1 row skipped.\n"));
}

} // namespace
