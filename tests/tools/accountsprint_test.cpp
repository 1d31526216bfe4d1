// Receipts and certificates are handed to patients: every line must say what the record says,
// at its place on the page, with the tax worked out the way the practice's tax status says.
// These tests read the drawing calls of one page off a recording canvas.
#include "core/resourcehandler.h"
#include "platform/notifier.h"
#include "platform/recordingprintcanvas.h"
#include "scheduling/apptbkmanager.h"
#include "support/tempdatafolder.h"
#include "tools/accountsmanager.h"

#include <gtest/gtest.h>

using vexa::platform::PrintFont;
using vexa::platform::RecordingPrintCanvas;

namespace {

// One drawn text as "font @x,y: text", the font as "face height [b][u]".
QString Line(const RecordingPrintCanvas::Op &op)
{
    // Builds "%1 %2%3%4 @%5,%6: %7". A weight of 700 or more counts as bold, so the title drawn
    // bold and underlined at 100,0 reads "Arial 120 b u @100,0: Official Receipt".
    const PrintFont &f = op.font;
    return QStringLiteral("%1 %2%3%4 @%5,%6: %7")
        .arg(f.face)
        .arg(f.height)
        .arg(f.weight >= 700 ? " b" : "")
        .arg(f.underline ? " u" : "")
        .arg(op.x)
        .arg(op.y)
        .arg(op.text);
}

// Only texts on page 0 are read, in the order they were drawn, so expectations that index into the
// result depend on that drawing order.
QStringList Lines(const RecordingPrintCanvas &canvas)
{
    QStringList lines;
    for (const auto &op : canvas.TextsOnPage(0))
        lines << Line(op);
    return lines;
}

// Each test gets a fresh temporary data folder, appointment book manager and accounts engine; the
// resource handler is a process-wide singleton, which is why the destructor releases it.
class PrintoutTest : public ::testing::Test
{
protected:
    PrintoutTest() { vexa::platform::Notifier::Install(&m_notices); }
    ~PrintoutTest() override
    {
        // The handler holds a pointer to m_books, so it is cleared before the handler is released
        // and before the member itself is destroyed after this body.
        m_books.Stop();
        CResourceHandler::GetInstance()->SetApptBkManager(nullptr);
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }
    void SetUp() override
    {
        // Start must succeed before a book can be added, and it is stopped again at once;
        // AddApptBook fills in the new book's ApptBookID, which AddRecord files records under.
        ASSERT_EQ(m_books.Start(), 0);
        m_books.Stop();
        CApptBookItem book;
        book.ApptBookName = "Dr Lee";
        ASSERT_EQ(m_books.AddApptBook(book), 0);
        m_bookID = book.ApptBookID;
        CResourceHandler *handler = CResourceHandler::GetInstance();
        handler->SetApptBkManager(&m_books);
        handler->SetLetterHeadCompanyName("Bright Smile Dental");
        handler->SetLetterHeadAddrName("1 Orchard Road");
        ASSERT_EQ(m_engine.Init(), 0);
        // Types are added in this order, and the receipts show items with type 1 under
        // "Consultation" and type 2 under "Scaling"; the single payment type makes PaymentType 1
        // print as "Cash".
        for (const char *type : {"Consultation", "Scaling"})
            ASSERT_EQ(m_engine.AddAccountsType(type), 0);
        ASSERT_EQ(m_engine.AddPaymentType("Cash"), 0);
    }

    // Tax status and taxes as the tax settings dialog saves them.
    void SetTaxes(int status, const std::vector<std::pair<QString, int>> &taxes)
    {
        CResourceHandler *handler = CResourceHandler::GetInstance();
        handler->SetTaxStatus(status);
        // Only the first tax's name and percent are written; an empty list sets the count to 0 but
        // leaves the previous name and percent in the handler.
        handler->SetNumOfTax(int(taxes.size()));
        if (!taxes.empty()) {
            handler->SetAccountTaxName1(taxes[0].first);
            handler->SetTaxPercent1(taxes[0].second);
        }
        // The engine reads the tax settings here, so changing the handler without this call would
        // not reach the printout.
        m_engine.LoadTaxes();
    }

    qint32 AddRecord(std::vector<CAccountsSubItem> items, qint32 book, const QString &remarks)
    {
        CAccountsItem record;
        record.ApptBookID = book;
        record.CustomerName = "Tan Ah Kow";
        record.DateTime = QDateTime(QDate(2013, 3, 5), QTime(10, 15));
        record.PaymentType = 1;
        record.ReferenceNum = "INV00000042";
        record.Remarks = remarks;
        record.items = std::move(items);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void; the ID is read back from the record after AddAccount.
        EXPECT_EQ(m_engine.AddAccount(record), 0);
        return record.AccountsID;
    }

    QStringList Receipt(qint32 accountsID)
    {
        RecordingPrintCanvas canvas;
        PrintFont entry;
        entry.face = "Courier";
        // The caller's canvas is set to Courier and red text first, so the checks below show the
        // print selects its own fonts, draws every text in black and selects Courier again when
        // done.
        canvas.SetFont(entry);
        canvas.SetTextColor(0xFF0000);
        m_engine.PrintReceipt(canvas, accountsID);
        EXPECT_EQ(canvas.Font(), entry) << "the caller's font is selected back";
        for (const auto &op : canvas.Ops())
            EXPECT_EQ(op.color, 0u) << "black text: " << op.text.toStdString();
        EXPECT_EQ(canvas.PageCount(), 1);
        return Lines(canvas);
    }

    vexa::test::TempDataFolder m_folder;
    vexa::platform::RecordingNotifier m_notices;
    CApptBkManager m_books;
    qint32 m_bookID = 0;
    CAccountsManager m_engine;
};

// The printed amounts are the last field of each item: 60 + 30 + 10 = 100, which gives 7.00 GST at
// 7% and a total of 107.00 wherever this list is used.
const std::vector<CAccountsSubItem> Hundred{
    {0, "Scaling", 2, 60.0}, {0, "Consult", 1, 30.0}, {0, "X-ray", 2, 10.0}};

TEST_F(PrintoutTest, AReceiptWithTaxAddedOnTop)
{
    SetTaxes(1, {{"GST", 7}});
    // The remarks are printed trimmed, with their line breaks joined by one space, so this text
    // becomes "Paid in full Thank you".
    const qint32 id = AddRecord(Hundred, m_bookID, "  Paid in full\r\nThank you \r\n");
    // Header rows step down by 140 from y 300. Each heading is followed by items 110 apart; the
    // tax line sits 260 below the last item, the total 140 below the tax line and the remarks 220
    // below the total.
    EXPECT_EQ(Receipt(id), (QStringList{
                               "Monotype Corsiva 240 b @600,100: Bright Smile Dental",
                               "Arial 75 @350,380: 1 Orchard Road",
                               "Arial 120 b u @100,0: Official Receipt",
                               "Arial 95 @100,300: Invoice No. : INV00000042",
                               "Arial 95 @2100,300: Date : March 05, 2013",
                               "Arial 95 @100,440: Name : Tan Ah Kow",
                               "Arial 95 @100,580: Payment Type : Cash",
                               "Arial 95 @100,720: Dr's Name: Dr Lee",
                               // Headings by type ID; items of one type together, in entry order.
                               "Arial 95 @100,860: Consultation :",
                               "Arial 75 @250,970: Consult",
                               "Arial 75 @2600,970: $30.00",
                               "Arial 95 @100,1110: Scaling :",
                               "Arial 75 @250,1220: Scaling",
                               "Arial 75 @2600,1220: $60.00",
                               "Arial 75 @250,1330: X-ray",
                               "Arial 75 @2600,1330: $10.00",
                               "Arial 95 @100,1590: GST (7%)",
                               "Arial 95 @2600,1590: $7.00",
                               "Arial 95 @100,1730: Total Amount : ",
                               "Arial 95 @2600,1730: $107.00",
                               "Arial 75 @100,1950: Remarks : Paid in full Thank you",
                           }));
}

// The lines from the given one on (none when it was not drawn).
QStringList Tail(const QStringList &lines, const QString &from)
{
    // A line that was never drawn yields an empty list, so the comparison fails against the whole
    // expected tail.
    const qsizetype start = lines.indexOf(from);
    return start < 0 ? QStringList() : lines.mid(start);
}

// Worked offsets: with no tax, the total is 180 below the last item (970 to 1150). A tax status
// with no taxes puts it 260 below, keeping the tax line's gap. An inclusive 7% on 107.00 prints
// 7.00, and the total stays the item sum.
TEST_F(PrintoutTest, ReceiptTaxTotalsAndRemarksByCase)
{
    const struct
    {
        const char *name;
        int status;
        std::vector<std::pair<QString, int>> taxes;
        std::vector<CAccountsSubItem> items;
        const char *remarks;
        QStringList tail; // from the last heading on
    } cases[] = {
        {"no tax",
         0,
         {{"GST", 7}},
         {{0, "Consult", 1, 100.0}},
         "",
         {"Arial 95 @100,860: Consultation :", "Arial 75 @250,970: Consult",
          "Arial 75 @2600,970: $100.00",
          "Arial 95 @100,1150: Total Amount : ", "Arial 95 @2600,1150: $100.00"}},
        {"tax contained in 107.00",
         2,
         {{"GST", 7}},
         {{0, "Consult", 1, 107.0}},
         "",
         {"Arial 95 @100,860: Consultation :", "Arial 75 @250,970: Consult",
          "Arial 75 @2600,970: $107.00", "Arial 95 @100,1230: Inclusive GST (7%)",
          "Arial 95 @2600,1230: $7.00",
          "Arial 95 @100,1370: Total Amount : ", "Arial 95 @2600,1370: $107.00"}},
        {"a status without taxes keeps the gap",
         1,
         {},
         {{0, "Consult", 1, 100.0}},
         "",
         {"Arial 95 @100,860: Consultation :", "Arial 75 @250,970: Consult",
          "Arial 75 @2600,970: $100.00",
          "Arial 95 @100,1230: Total Amount : ", "Arial 95 @2600,1230: $100.00"}},
        {"no items",
         0,
         {},
         {},
         "",
         {"Arial 95 @100,720: Dr's Name: Dr Lee",
          "Arial 95 @100,900: Total Amount : ", "Arial 95 @2600,900: $0.00"}},
        {"a deleted type and a refund",
         0,
         {},
         {{0, "Refund", 9, -5.0}},
         "",
         {"Arial 95 @100,860:  :", "Arial 75 @250,970: Refund", "Arial 75 @2600,970: $-5.00",
          "Arial 95 @100,1150: Total Amount : ", "Arial 95 @2600,1150: $-5.00"}},
        {"blank remarks",
         0,
         {},
         {},
         " \r\n\t \r\n",
         {"Arial 95 @100,720: Dr's Name: Dr Lee",
          "Arial 95 @100,900: Total Amount : ", "Arial 95 @2600,900: $0.00"}},
        {"two-line remarks",
         0,
         {},
         {},
         "Next visit\r\nin May",
         {"Arial 95 @100,720: Dr's Name: Dr Lee", "Arial 95 @100,900: Total Amount : ",
          "Arial 95 @2600,900: $0.00", "Arial 75 @100,1120: Remarks : Next visit in May"}},
    };
    // All cases run in one fixture, so records and tax settings from earlier cases remain; each
    // case sets the tax status and count afresh and gets a new record. Type 9 has no name, so its
    // heading prints as " :".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetTaxes(c.status, c.taxes);
        const QStringList lines = Receipt(AddRecord(c.items, m_bookID, c.remarks));
        // The first expected line anchors the comparison; for the cases without items that is the
        // doctor line, so the test also shows that no heading is drawn between it and the total.
        EXPECT_EQ(Tail(lines, c.tail.first()), c.tail);
    }
}

TEST_F(PrintoutTest, AReceiptWithoutABookHasNoDoctorLineAndMovesUp)
{
    SetTaxes(1, {{"GST", 7}});
    // A book ID of -1 drops the doctor line, and every line below moves up one 140 row:
    // Consultation at 720 instead of 860, and the total at 1590 instead of 1730.
    const QStringList lines = Receipt(AddRecord(Hundred, -1, ""));
    EXPECT_TRUE(lines.filter("Dr's Name").isEmpty());
    EXPECT_EQ(Tail(lines, "Arial 95 @100,580: Payment Type : Cash"),
              (QStringList{"Arial 95 @100,580: Payment Type : Cash",
                           "Arial 95 @100,720: Consultation :", "Arial 75 @250,830: Consult",
                           "Arial 75 @2600,830: $30.00", "Arial 95 @100,970: Scaling :",
                           "Arial 75 @250,1080: Scaling", "Arial 75 @2600,1080: $60.00",
                           "Arial 75 @250,1190: X-ray", "Arial 75 @2600,1190: $10.00",
                           "Arial 95 @100,1450: GST (7%)", "Arial 95 @2600,1450: $7.00",
                           "Arial 95 @100,1590: Total Amount : ", "Arial 95 @2600,1590: $107.00"}));
}

TEST_F(PrintoutTest, AReceiptFollowsThePrintOrigin)
{
    // A new engine is created after the file is written so that its Init reads this origin;
    // m_engine was initialised in SetUp, before the file was written.
    m_folder.WriteFile("General.ini", "[Accounts]\r\nStartXPos=300\r\nStartYPos=1000\r\n");
    CAccountsManager engine;
    ASSERT_EQ(engine.Init(), 0);
    RecordingPrintCanvas canvas;
    engine.PrintReceipt(canvas, 999); // no such record: the labels are still drawn
    const QStringList lines = Lines(canvas);
    // The default origin is 100,0. With 300,1000 the title moves there and the date moves from
    // 2100,300 to 2300,1300, the same 200,1000 shift, while the letterhead stays at 600,100.
    EXPECT_EQ(lines.at(2), "Arial 120 b u @300,1000: Official Receipt");
    EXPECT_TRUE(lines.at(4).startsWith("Arial 95 @2300,1300: Date : "))
        << lines.at(4).toStdString();
    // The letterhead keeps its place.
    EXPECT_EQ(lines.at(0), "Monotype Corsiva 240 b @600,100: Bright Smile Dental");
}

// ToDate is one day after FromDate while NumOfDays is 2; the printed "2 day(s)" comes from
// NumOfDays, not from the dates.
CMCItem Certificate()
{
    CMCItem item;
    item.Type = CMCItem::MedicalCertificate;
    item.PatientName = "Tan Ah Kow";
    item.NRIC = "S1234567A";
    item.RefNum = "MC-0007";
    item.Date = QDateTime(QDate(2026, 3, 12), QTime(14, 30));
    item.NumOfDays = 2;
    item.FromDate = QDateTime(QDate(2026, 3, 12), QTime(14, 30));
    item.ToDate = QDateTime(QDate(2026, 3, 13), QTime(14, 30));
    item.StartTime = "9am";
    item.EndTime = "noon";
    return item;
}

QStringList Printed(const CAccountsManager &engine, const CMCItem &item)
{
    RecordingPrintCanvas canvas;
    // The canvas's default font is taken as the entry font, so the check below shows that PrintMC
    // selects it again.
    const PrintFont entry = canvas.Font();
    engine.PrintMC(canvas, item);
    EXPECT_EQ(canvas.Font(), entry);
    return Lines(canvas);
}

TEST_F(PrintoutTest, AMedicalCertificate)
{
    // The certificate letterhead uses Times New Roman 280 and an Arial 85 address at 550,380,
    // unlike the receipt's. The name and NRIC are drawn as a separate bold underlined text at
    // 900,550.
    EXPECT_EQ(Printed(m_engine, Certificate()),
              (QStringList{
                  "Times New Roman 280 b @600,100: Bright Smile Dental",
                  "Arial 85 @550,380: 1 Orchard Road",
                  "Arial 120 b u @1100,0: Medical Certificate",
                  "Arial 95 @100,300: Reference No. : MC-0007",
                  "Arial 95 @2100,300: Date : March 12, 2026",
                  "Arial 95 @100,550: This is to certify that ",
                  "Arial 95 b u @900,550: Tan Ah Kow (S1234567A)",
                  "Arial 95 @100,670: is unfit for duty for 2 day(s) from March 12, 2026 to "
                  "March 13, 2026.",
                  "Arial 75 @100,920: This certificate is not valid to exempt bearer from "
                  "attending court or other legal proceedings / unless",
                  "Arial 75 @100,1020: stated otherwise.",
                  "Arial 75 @1900,1720: _________________________________________",
                  "Arial 75 @1900,1820: Signature of Dental Surgeon",
              }));
}

TEST_F(PrintoutTest, CertificateVariants)
{
    // Zero days and an empty NRIC are printed as they stand: "0 day(s)", and empty brackets after
    // the name.
    CMCItem zeroDays = Certificate();
    zeroDays.NumOfDays = 0;
    zeroDays.NRIC.clear();
    const QStringList zero = Printed(m_engine, zeroDays);
    EXPECT_EQ(zero.at(6), "Arial 95 b u @900,550: Tan Ah Kow ()");
    EXPECT_EQ(zero.at(7), "Arial 95 @100,670: is unfit for duty for 0 day(s) from March 12, "
                          "2026 to March 13, 2026.");

    // A time chit keeps the certificate's 12 lines and positions but prints "Time Chit" as its
    // title, with the start and end times in place of the days and dates.
    CMCItem chit = Certificate();
    chit.Type = CMCItem::TimeChit;
    const QStringList chitLines = Printed(m_engine, chit);
    EXPECT_EQ(chitLines.at(2), "Arial 120 b u @1100,0: Time Chit");
    EXPECT_EQ(chitLines.at(7), "Arial 95 @100,670: is unfit for duty from 9am to noon.");
    EXPECT_EQ(chitLines.size(), 12);
}

} // namespace
