/*
 * Builds printout descriptions for the tools' forms. Form sets the title and page count and turns
 * off the page-range, selection and print-to-file options. Each builder adds a draw callback that,
 * when the print layer runs it, hands the canvas to the tools manager's receipt, MC or
 * medication-label printer.
 */
#include "toolsprintouts.h"

#include "core/resourcehandler.h"
#include "tools/toolsmanager.h"

namespace vexa::ui {

namespace {

Printout Form(const QString &documentName, int pageCount = 1)
{
    Printout printout;
    printout.title = documentName;
    printout.pageCount = pageCount;
    printout.offerPageRange = false;
    printout.offerSelection = false;
    printout.offerPrintToFile = false;
    return printout;
}

CToolsManager &Tools()
{
    // The tools manager is looked up when a draw callback runs, not when the printout is built.
    return *CResourceHandler::GetInstance()->GetToolsManager();
}

} // namespace

Printout ReceiptPrintout(qint32 accountsID)
{
    Printout printout = Form(QStringLiteral("Vexa Receipts"));
    // Only the ID is captured. What gets drawn is whatever PrintReceipt produces for that ID when
    // the callback runs.
    printout.draw = [accountsID](platform::IPrintCanvas &canvas) {
        Tools().PrintReceipt(canvas, accountsID);
    };
    return printout;
}

Printout MCPrintout(const CMCItem &item)
{
    Printout printout = Form(QStringLiteral("Vexa MC"));
    // The item is captured by value, so the printout does not depend on the caller's item staying
    // alive.
    printout.draw = [item](platform::IPrintCanvas &canvas) { Tools().PrintMC(canvas, item); };
    return printout;
}

Printout MedicationLabelsPrintout(const CMedicationEntity &record)
{
    // The page count is computed from the record up front, so the print dialog has it before any
    // drawing starts.
    Printout printout
        = Form(QStringLiteral("Vexa Medical Label"), CMedicationManager::LabelPageCount(record));
    printout.draw = [record](platform::IPrintCanvas &canvas) {
        Tools().GetMedicationManager().PrintMedicationLabels(canvas, record);
    };
    return printout;
}

} // namespace vexa::ui
