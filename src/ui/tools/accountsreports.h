#pragma once

#include "accountsrules.h"
#include "tools/accountsquery.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace vexa::ui {
class WorkProgress;
}

// The accounts desk's reports, the accounts sheet and the cash book, as HTML pages and
// workbooks. They are written from a copy of what the desk holds, so a worker thread can write
// them while the desk stays responsive; they touch no window and no engine.
namespace vexa::ui::accounts {

// What a report reads, copied on the user-interface thread when the user asks for it.
struct ReportInput
{
    CAccountsQuery query;
    std::vector<CAccountsItem> results; // the desk's last search, each record with its items
    Balances balances;                  // the desk's balances of that search
    std::map<qint32, QString> accountTypes;
    std::map<qint32, QString> paymentTypes;
    int totalTaxPercent = 0; // the sum of the configured taxes
    int taxStatus = 0;       // 0 no tax, 1 added on top, 2 contained in the amounts
    QString bookName;        // of the query's appointment book; empty when there is none
    QDateTime generated;     // when the report was asked for
};

// The lines that say when a report was made and what it shows: label and value.
std::vector<std::pair<QString, QString>> QueryDescription(const ReportInput &input);

// One item of the accounts sheet with its tax worked out by the tax status.
struct ItemTax
{
    double tax = 0.0;
    double actualReceived = 0.0;
    double amountPaid = 0.0;
};
ItemTax TaxOfItem(double amount, int totalTaxPercent, int taxStatus);

// The cash book's columns and rows, before they are written.
struct CashBook
{
    QStringList header;            // "Date", the payment types, "Other" when needed, "Total"
    std::vector<QStringList> days; // one row per calendar day with records, in date order
    QStringList grandTotal;        // "Grand Total" and the column totals
};
CashBook MakeCashBook(const ReportInput &input);

struct ReportResult
{
    enum Outcome
    {
        Written,
        Cancelled,
        NotBegun, // the file could not be created; nothing was written
        Failed    // error says why; nothing was written
    } outcome
        = Written;
    QString error;
};

// Each writes one file at the path, or nothing at all: a report cancelled or failing on the way
// leaves no file behind. An existing HTML file is replaced only by a complete report; a
// workbook keeps its other sheets as the spreadsheet writer does. The input's results are sorted
// by date first.
ReportResult WriteAccountsSheetHtml(const QString &path, ReportInput input, WorkProgress &progress);
ReportResult WriteAccountsSheetWorkbook(const QString &path, ReportInput input,
                                        WorkProgress &progress);
ReportResult WriteCashBookHtml(const QString &path, ReportInput input, WorkProgress &progress);
ReportResult WriteCashBookWorkbook(const QString &path, ReportInput input, WorkProgress &progress);

} // namespace vexa::ui::accounts
