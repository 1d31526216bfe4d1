/*
 * Builds the receipt dialog in code, with one field and OK and Cancel, and lets OK close it only
 * once the typed reference number is found; ReferenceNumber and AccountsID then hold what was
 * typed and found.
 */
#include "printreceiptdlg.h"

#include "core/resourcehandler.h"
#include "tools/toolsmanager.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

CPrintReceiptDlg::CPrintReceiptDlg(QWidget *parent)
    : QDialog(parent), m_referenceEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("CPrintReceiptDlg"));
    setWindowTitle(QStringLiteral("Print Receipt"));
    m_referenceEdit->setObjectName(QStringLiteral("referenceEdit"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintReceiptDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintReceiptDlg::reject);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Reference Number : "), m_referenceEdit);
    layout->addRow(buttons);
}

void CPrintReceiptDlg::accept()
{
    // The number as typed: blanks around it are part of it.
    m_referenceNumber = m_referenceEdit->text();
    // An AccountsID of 0 means no accounts record has this number; the dialog stays open for
    // another try.
    m_accountsID = CResourceHandler::GetInstance()->GetToolsManager()->GetAccountsIDByRefNum(
        m_referenceNumber);
    if (m_accountsID == 0) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("Invalid reference number!"));
        return;
    }
    // Only a found record reaches here, so AccountsID is nonzero after OK.
    QDialog::accept();
}
