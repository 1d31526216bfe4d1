/*
 * Shows two buttons. "Address Book" runs the engine's contact transfer under a progress display
 * and reports either success or the engine's error text; "Cancel" rejects.
 */
#include "transferdbdlg.h"

#include "addressbook/addrbktransfer.h"
#include "ui/widgets/backgroundwork.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

CTransferDBDlg::CTransferDBDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("transferDBDlg"));
    setWindowTitle(QStringLiteral("Transfer Main DB to Ext"));
    auto *transfer = new QPushButton(QStringLiteral("Address Book"), this);
    transfer->setObjectName(QStringLiteral("addressBookButton"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(transfer);
    layout->addWidget(cancel);
    connect(transfer, &QPushButton::clicked, this, &CTransferDBDlg::TransferAddressBook);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CTransferDBDlg::TransferAddressBook()
{
    QString error;
    // Starts below zero, so a negative result, or a transfer that never set it, counts as failure
    // and shows the error text.
    int copied = -1;
    vexa::ui::RunWithProgress(
        this, windowTitle(), QStringLiteral("Copying the contacts..."),
        [&](vexa::ui::WorkProgress &) { copied = vexa::addressbook::TransferAddressBook(error); });
    // A count of zero still counts as success.
    if (copied < 0) {
        QMessageBox::warning(this, QStringLiteral("Transfer Failed"), error);
        return;
    }
    QMessageBox::information(this, QStringLiteral("Transfer Success"),
                             QStringLiteral("DB table transferred!"));
}
