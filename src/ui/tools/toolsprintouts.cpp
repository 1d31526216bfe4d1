#include "toolsprintouts.h"

#include "core/resourcehandler.h"
#include "tools/toolsmanager.h"

namespace vexa::ui {

namespace {

Printout OnePageForm(const QString &documentName)
{
    Printout printout;
    printout.title = documentName;
    printout.pageCount = 1;
    printout.offerPageRange = false;
    printout.offerSelection = false;
    printout.offerPrintToFile = false;
    return printout;
}

CToolsManager &Tools()
{
    return *CResourceHandler::GetInstance()->GetToolsManager();
}

} // namespace

Printout ReceiptPrintout(qint32 accountsID)
{
    Printout printout = OnePageForm(QStringLiteral("Vexa Receipts"));
    printout.draw = [accountsID](platform::IPrintCanvas &canvas) {
        Tools().PrintReceipt(canvas, accountsID);
    };
    return printout;
}

Printout MCPrintout(const CMCItem &item)
{
    Printout printout = OnePageForm(QStringLiteral("Vexa MC"));
    printout.draw = [item](platform::IPrintCanvas &canvas) { Tools().PrintMC(canvas, item); };
    return printout;
}

} // namespace vexa::ui
