// The accounts desk's four report buttons: a file chosen by the user, the report written from a
// copy of the last search on a worker thread behind a progress window, and the outcome said.
#include "accountsdlg.h"
#include "core/resourcehandler.h"
#include "core/spreadsheet.h"
#include "platform/clock.h"
#include "scheduling/apptbkmanager.h"
#include "tools/toolsmanager.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/workbookexport.h"
#include "ui/widgets/pickerfolder.h"

#include <QFileDialog>
#include <QMessageBox>

namespace accounts = vexa::ui::accounts;

namespace {

const QString ReportCaption = QStringLiteral("Accounts Report Generation");

// The file a report goes to; empty when the user closed the dialog. Workbooks are Office Open
// XML files, so their name ends in ".xlsx".
QString ChooseReportFile(QWidget *parent, bool workbook)
{
    QFileDialog chooser(parent);
    chooser.setObjectName(QStringLiteral("reportFileDialog"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilters(workbook ? QStringList{QStringLiteral("Excel Files (*.xlsx)"),
                                                  QStringLiteral("All Files (*.*)")}
                                    : QStringList{QStringLiteral("HTML Files (*.html)"),
                                                  QStringLiteral("All Files (*.*)")});
    chooser.setDefaultSuffix(workbook ? QStringLiteral("xlsx") : QStringLiteral("html"));
    const QStringList chosen = vexa::ui::RunFileDialog(chooser);
    if (chosen.isEmpty())
        return {};
    QString path = chosen.front();
    // Any other name would make the spreadsheet writer write delimited text.
    if (workbook && !CSpreadSheet::IsWorkbookName(path))
        path += QStringLiteral(".xlsx");
    return path;
}

} // namespace

accounts::ReportInput CAccountsDlg::MakeReportInput() const
{
    accounts::ReportInput input;
    input.query = m_query;
    input.results = m_results;
    input.balances = m_balances;
    input.accountTypes = Tools().GetAccountTypes();
    input.paymentTypes = Tools().GetPaymentTypes();
    input.totalTaxPercent = Tools().GetTotalTaxPercent();
    input.taxStatus = CResourceHandler::GetInstance()->GetTaxStatus();
    CApptBookItem book;
    if (const CApptBkManager *books = CResourceHandler::GetInstance()->GetApptBkManager();
        books && books->GetApptBook(m_query.ApptBookID, book))
        input.bookName = book.ApptBookName;
    input.generated = vexa::platform::Clock::Now();
    return input;
}

void CAccountsDlg::SaveReport(bool workbook, ReportWriter write)
{
    const QString path = ChooseReportFile(this, workbook);
    if (path.isEmpty())
        return;
    accounts::ReportInput input = MakeReportInput();
    accounts::ReportResult result;
    vexa::ui::RunWithProgress(this, ReportCaption, QStringLiteral("Writing the report..."),
                              [&](vexa::ui::WorkProgress &progress) {
                                  result = write(path, std::move(input), progress);
                              });
    switch (result.outcome) {
    case accounts::ReportResult::Written:
        QMessageBox::information(
            this, ReportCaption,
            vexa::ui::SavedAsText(QStringLiteral("Accounts Report generated successfully!"), path,
                                  workbook ? CSpreadSheet::WorkbookFileFor(path) : path));
        break;
    case accounts::ReportResult::Failed:
        QMessageBox::warning(this, ReportCaption, result.error);
        break;
    case accounts::ReportResult::Cancelled:
    case accounts::ReportResult::NotBegun: // no file could be made: nothing to say
        break;
    }
}

void CAccountsDlg::SaveAccountsSheetHtml()
{
    SaveReport(false, &accounts::WriteAccountsSheetHtml);
}

void CAccountsDlg::SaveAccountsSheetExcel()
{
    SaveReport(true, &accounts::WriteAccountsSheetWorkbook);
}

void CAccountsDlg::SaveCashBookHtml()
{
    SaveReport(false, &accounts::WriteCashBookHtml);
}

void CAccountsDlg::SaveCashBookExcel()
{
    SaveReport(true, &accounts::WriteCashBookWorkbook);
}
