#pragma once

#include "tools/mcitem.h"
#include "tools/medicationentity.h"
#include "ui/widgets/printjob.h"

// The tools' forms as printouts of the print layer. Their print dialogs offer no page range, no
// selection and no printing to a file.
namespace vexa::ui {

// "Vexa Receipts": the official receipt of the accounts record.
Printout ReceiptPrintout(qint32 accountsID);
// "Vexa MC": the medical certificate or time chit as the item holds it.
Printout MCPrintout(const CMCItem &item);
// "Vexa Medical Label": the dispensing labels of the record, six to a page.
Printout MedicationLabelsPrintout(const CMedicationEntity &record);

} // namespace vexa::ui
