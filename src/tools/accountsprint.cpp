// The accounts engine's printouts: the official receipt of an accounts record, and a medical
// certificate or time chit. Both draw one page at the print origin under the letterhead; every
// position and font height is in the print canvas's units.
#include "accountsmanager.h"
#include "core/resourcehandler.h"
#include "platform/printcanvas.h"
#include "scheduling/apptbkmanager.h"
#include "toolsprintfonts.h"
#include "toolstexts.h"

#include <algorithm>

using vexa::platform::IPrintCanvas;
using vexa::platform::PrintFont;
using vexa::tools::Bold;
using vexa::tools::Dollars;
using vexa::tools::KeepFont;
using vexa::tools::LongDate;
using vexa::tools::MakeFont;
using vexa::tools::Normal;

namespace {

// The firm's name and address line; their places do not follow the print origin.
void DrawLetterHead(IPrintCanvas &canvas, const PrintFont &nameFont, const PrintFont &addressFont,
                    int addressX)
{
    const CResourceHandler *handler = CResourceHandler::GetInstance();
    canvas.SetFont(nameFont);
    canvas.SetTextColor(0x000000);
    canvas.DrawText(600, 100, handler->GetLetterHeadCompanyName());
    canvas.SetFont(addressFont);
    // The address's x is the caller's: 350 on a receipt, 550 on a certificate.
    canvas.DrawText(addressX, 380, handler->GetLetterHeadAddrName());
}

// An ID missing from the list gives an empty text, so a record whose payment or account type is
// gone prints a blank name instead of failing.
QString Text(const std::map<qint32, QString> &list, qint32 id)
{
    const auto entry = list.find(id);
    return entry == list.end() ? QString() : entry->second;
}

} // namespace

void CAccountsManager::PrintReceipt(IPrintCanvas &canvas, qint32 accountsID)
{
    const PrintFont r1 = MakeFont("Monotype Corsiva", 240, Bold);
    const PrintFont r2 = MakeFont("Arial", 75, Normal);
    const PrintFont r3 = MakeFont("Arial", 120, Bold, true);
    const PrintFont r4 = MakeFont("Arial", 95, Normal);
    // Made before the first SetFont, so the font in place on entry is the one kept.
    const KeepFont keep(canvas);

    DrawLetterHead(canvas, r1, r2, 350);

    CAccountsItem record;
    // The result is not checked. On an unknown ID or a failed read the receipt still prints, with
    // the fields of a default record.
    GetAccount(accountsID, record);
    // ApptBookID -1 leaves out the doctor line. A book that cannot be found still prints the line,
    // with an empty name.
    const bool withBook = record.ApptBookID != -1;
    QString doctor;
    if (withBook) {
        CApptBookItem book;
        if (const CApptBkManager *books = CResourceHandler::GetInstance()->GetApptBkManager();
            books && books->GetApptBook(record.ApptBookID, book))
            doctor = book.ApptBookName;
    }

    const int x0 = m_startXPos;
    int y = m_startYPos;
    canvas.SetFont(r3);
    canvas.DrawText(x0, y, QStringLiteral("Official Receipt"));
    canvas.SetFont(r4);
    y += 300;
    canvas.DrawText(x0, y, QStringLiteral("Invoice No. : ") + record.ReferenceNum);
    canvas.DrawText(x0 + 2000, y, QStringLiteral("Date : ") + LongDate(record.DateTime));
    y += 140;
    canvas.DrawText(x0, y, QStringLiteral("Name : ") + record.CustomerName);
    y += 140;
    canvas.DrawText(x0, y,
                    QStringLiteral("Payment Type : ") + Text(m_paymentTypes, record.PaymentType));
    if (withBook) {
        y += 140;
        canvas.DrawText(x0, y, QStringLiteral("Dr's Name: ") + doctor);
    }

    // Items under one heading per account type, headings in the order of the type IDs.
    std::vector<CAccountsSubItem> items = record.items;
    // A copy is sorted, so the record stays as read. stable_sort keeps items that compare equal in
    // their stored order.
    std::stable_sort(items.begin(), items.end());
    double subtotal = 0.0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CAccountsSubItem &item = items[i];
        // A heading is drawn whenever Type differs from the previous item's: types 2, 2, 5 give a
        // heading for 2 with two lines under it, then one for 5 with one line. The font then goes
        // back to r2 for the item lines.
        if (i == 0 || item.Type != items[i - 1].Type) {
            canvas.SetFont(r4);
            y += 140;
            canvas.DrawText(x0, y, Text(m_accountTypes, item.Type) + QStringLiteral(" :"));
            canvas.SetFont(r2);
        }
        y += 110;
        canvas.DrawText(x0 + 150, y, item.Description);
        canvas.DrawText(x0 + 2500, y, Dollars(item.AmountPaid));
        subtotal += item.AmountPaid;
    }

    // Status 1 adds each tax on top of the amounts; status 2 shows the part of the amounts that
    // was tax.
    const int taxStatus = CResourceHandler::GetInstance()->GetTaxStatus();
    // Any non-zero status leaves a 120 gap and a 140 step to the total. An unlisted status such as
    // 3 gets that spacing but no tax lines, and its total is the plain subtotal.
    if (taxStatus != 0) {
        y += 120;
        canvas.SetFont(r4);
    }
    double taxTotal = 0.0;
    if (taxStatus == 1 || taxStatus == 2) {
        for (const CAcctTaxItem &tax : m_taxes) {
            const double percent = tax.percent;
            const bool added = taxStatus == 1;
            // With a subtotal of 107 and a 7% tax: added gives 7.49 and a total of 114.49;
            // inclusive gives 7 × 107 / 107 = 7, and the total stays 107.
            const double amount
                = added ? percent / 100 * subtotal : percent * subtotal / (percent + 100);
            y += 140;
            canvas.DrawText(
                x0, y,
                (added ? QStringLiteral("%1 (%2%)") : QStringLiteral("Inclusive %1 (%2%)"))
                    .arg(tax.name, QString::number(tax.percent)));
            canvas.DrawText(x0 + 2500, y, Dollars(amount));
            taxTotal += amount;
        }
    }
    canvas.SetFont(r4);
    y += taxStatus != 0 ? 140 : 180;
    canvas.DrawText(x0, y, QStringLiteral("Total Amount : "));
    canvas.DrawText(x0 + 2500, y, Dollars(taxStatus == 1 ? subtotal + taxTotal : subtotal));

    // Remarks that are blank or only whitespace print nothing. "\r\n" breaks become spaces so the
    // remarks stay on one line.
    const QString remarks = record.Remarks.trimmed();
    if (!remarks.isEmpty()) {
        y += 220;
        canvas.SetFont(r2);
        canvas.DrawText(
            x0, y,
            QStringLiteral("Remarks : ")
                + QString(remarks).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
}

void CAccountsManager::PrintMC(IPrintCanvas &canvas, const CMCItem &item) const
{
    const PrintFont c1 = MakeFont("Times New Roman", 280, Bold);
    const PrintFont c2 = MakeFont("Arial", 85, Normal);
    const PrintFont c3 = MakeFont("Arial", 120, Bold, true);
    const PrintFont c4 = MakeFont("Arial", 95, Normal);
    const PrintFont c5 = MakeFont("Arial", 95, Bold, true);
    const PrintFont c6 = MakeFont("Arial", 75, Normal);
    const KeepFont keep(canvas);

    DrawLetterHead(canvas, c1, c2, 550);

    // Any Type other than MedicalCertificate prints as a time chit, a voided document included.
    const bool certificate = item.Type == CMCItem::MedicalCertificate;
    const int x0 = m_startXPos;
    int y = m_startYPos;
    canvas.SetFont(c3);
    canvas.DrawText(x0 + 1000, y,
                    certificate ? QStringLiteral("Medical Certificate")
                                : QStringLiteral("Time Chit"));
    canvas.SetFont(c4);
    y += 300;
    canvas.DrawText(x0, y, QStringLiteral("Reference No. : ") + item.RefNum);
    canvas.DrawText(x0 + 2000, y, QStringLiteral("Date : ") + LongDate(item.Date));
    y += 250;
    canvas.DrawText(x0, y, QStringLiteral("This is to certify that "));
    canvas.SetFont(c5);
    // The name and NRIC go in bold, 800 to the right of the lead-in, on the same line.
    canvas.DrawText(x0 + 800, y, item.PatientName + QStringLiteral(" (") + item.NRIC + ')');
    y += 120;
    canvas.SetFont(c4);
    // A certificate prints its day count and date range, e.g. "for 3 day(s) from … to …". A chit
    // prints StartTime and EndTime as the text stored in them.
    canvas.DrawText(x0, y,
                    certificate ? QStringLiteral("is unfit for duty for %1 day(s) from %2 to %3.")
                                      .arg(QString::number(item.NumOfDays), LongDate(item.FromDate),
                                           LongDate(item.ToDate))
                                : QStringLiteral("is unfit for duty from ") + item.StartTime
                                      + QStringLiteral(" to ") + item.EndTime + '.');
    y += 250;
    canvas.SetFont(c6);
    canvas.DrawText(x0, y,
                    QStringLiteral("This certificate is not valid to exempt bearer from attending "
                                   "court or other legal proceedings / unless"));
    y += 100;
    canvas.DrawText(x0, y, QStringLiteral("stated otherwise."));
    // The 700 step leaves room for a signature above the line of 41 underscores.
    y += 700;
    canvas.DrawText(x0 + 1800, y, QString(41, QLatin1Char('_')));
    y += 100;
    canvas.DrawText(x0 + 1800, y, QStringLiteral("Signature of Dental Surgeon"));
}
