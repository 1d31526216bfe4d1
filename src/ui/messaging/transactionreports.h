#pragma once

#include "agents/transactionquery.h"
#include "agents/transactionqueryresult.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace vexa::ui {
class WorkProgress;
}

// The transaction report in its three forms: a text file, an HTML page and a workbook with the
// sheets "Inbox" and "Outbox". Each is written from a copy of the page's last search on a worker
// thread; contact and agent names are asked of the engines once each.
namespace vexa::ui::messaging {

enum class ReportType
{
    Html,
    Text,
    Excel
};

// What the page hands the report.
struct ReportInput
{
    CTransactionQuery query;
    std::vector<CTransactionQueryResult> incoming; // newest first, as the search gave them
    std::vector<CTransactionQueryResult> outgoing;
    QString senderList;    // the page's "From sender : " text
    QString recipientList; // the page's "To recipients : " text
    QDateTime generated;   // when the writer starts
};

struct ReportResult
{
    enum Outcome
    {
        Written,
        Cancelled,
        Failed // error says why
    } outcome
        = Written;
    QString error;
};

// Writes the report at the path, or nothing at all: a report cancelled or failing on the way
// leaves no file behind, and a file already there stays whole until a complete report replaces
// it. A workbook named ".xls" is written as ".xlsx".
ReportResult WriteTransactionReport(ReportType type, const QString &path, const ReportInput &input,
                                    WorkProgress &progress);

// The report's date form, "%d/%m/%Y %H:%M:%S".
QString ReportDate(const QDateTime &when);

} // namespace vexa::ui::messaging
