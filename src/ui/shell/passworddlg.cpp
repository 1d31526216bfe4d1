/*
 * Builds the password prompt with OK, Cancel and a Change Password button. OK checks the typed
 * text against the tools manager's password store for the current index and accepts only on a
 * match. A wrong password shows a warning and leaves the prompt open. Change Password opens
 * CChgPasswordDlg modally for the same index, and the prompt stays open whatever that dialog ends
 * with.
 */
#include "passworddlg.h"

#include "chgpassworddlg.h"
#include "core/resourcehandler.h"
#include "tools/toolsmanager.h"
#include "ui/widgets/namedlabel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

CPasswordDlg::CPasswordDlg(QWidget *parent) : QDialog(parent), m_password(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Enter password"));
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    QPushButton *change
        = buttons->addButton(QStringLiteral("Change Password"), QDialogButtonBox::ActionRole);
    change->setObjectName(QStringLiteral("changePasswordButton"));
    // Without auto-default, Enter in the password field still presses OK instead of opening the
    // change dialog.
    change->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPasswordDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(change, &QPushButton::clicked, this, &CPasswordDlg::OnChangePassword);

    auto *layout = new QFormLayout(this);
    layout->addRow(
        vexa::ui::NamedLabel(QStringLiteral("passwordLabel"), QStringLiteral("Password : ")),
        m_password);
    layout->addRow(buttons);
}

CPasswordManager *CPasswordDlg::Store()
{
    CToolsManager *tools = CResourceHandler::GetInstance()->GetToolsManager();
    // Null while the resource handler has no tools manager. Both password dialogs treat that case
    // as a failure.
    return tools ? &tools->GetPasswordManager() : nullptr;
}

void CPasswordDlg::OnOK()
{
    // Without a password store nothing can be checked, so nothing is let through.
    CPasswordManager *store = Store();
    if (store && store->CheckPassword(m_password->text(), m_index)) {
        accept();
        return;
    }
    QMessageBox::warning(this, QStringLiteral("Wrong password"),
                         QStringLiteral("Password is incorrect!"));
}

void CPasswordDlg::OnChangePassword()
{
    CChgPasswordDlg change;
    // The change dialog works on the same index this prompt checks.
    change.SetIndex(m_index);
    change.exec();
}
