#pragma once

#include "tools/mcitem.h"
#include "ui/widgets/printjob.h"

// The tools' one-page forms as printouts of the print layer. Each is one page, and its print
// dialog offers no page range, no selection and no printing to a file.
namespace vexa::ui {

// "Vexa Receipts": the official receipt of the accounts record.
Printout ReceiptPrintout(qint32 accountsID);
// "Vexa MC": the medical certificate or time chit as the item holds it.
Printout MCPrintout(const CMCItem &item);

} // namespace vexa::ui
