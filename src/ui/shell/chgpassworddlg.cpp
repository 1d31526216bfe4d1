/*
 * Builds the change-password dialog: two masked fields, with OK routed to OnOK and Cancel to
 * reject. OnOK passes both texts and the index set through SetIndex to the password store that
 * CPasswordDlg::Store returns. Only a result of Ok closes the dialog. A wrong old password or any
 * other result shows a message, and the dialog stays open for another try.
 */
#include "chgpassworddlg.h"

#include "passworddlg.h"
#include "tools/passwordmanager.h"
#include "ui/widgets/namedlabel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

CChgPasswordDlg::CChgPasswordDlg(QWidget *parent)
    : QDialog(parent), m_oldPassword(new QLineEdit), m_newPassword(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Change Password"));
    m_oldPassword->setObjectName(QStringLiteral("oldPasswordEdit"));
    m_oldPassword->setEchoMode(QLineEdit::Password);
    m_newPassword->setObjectName(QStringLiteral("newPasswordEdit"));
    m_newPassword->setEchoMode(QLineEdit::Password);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // OK goes to OnOK rather than accept, so the dialog closes only after the store reports
    // success.
    connect(buttons, &QDialogButtonBox::accepted, this, &CChgPasswordDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QFormLayout(this);
    layout->addRow(
        vexa::ui::NamedLabel(QStringLiteral("oldPasswordLabel"), QStringLiteral("Old Password : ")),
        m_oldPassword);
    layout->addRow(
        vexa::ui::NamedLabel(QStringLiteral("newPasswordLabel"), QStringLiteral("New Password : ")),
        m_newPassword);
    layout->addRow(buttons);
}

void CChgPasswordDlg::OnOK()
{
    CPasswordManager *store = CPasswordDlg::Store();
    // With no store, the result is DatabaseError, which falls into the error branch below.
    const int result
        = store ? store->ChangePassword(m_oldPassword->text(), m_newPassword->text(), m_index)
                : CPasswordManager::DatabaseError;
    if (result == CPasswordManager::WrongOldPassword) {
        QMessageBox::warning(this, QStringLiteral("Wrong old password"),
                             QStringLiteral("Old password is incorrect! Password is not changed!"));
        // The fields keep their text, so the user can correct the old password and press OK again.
        return;
    }
    if (result != CPasswordManager::Ok) {
        // The store could not write the change: saying it succeeded would leave the user
        // trusting a password that does not exist.
        QMessageBox::critical(this, QStringLiteral("Password not changed"),
                              QStringLiteral("Error in openning Accounts Manager database! "
                                             "Password is not changed!"));
        return;
    }
    QMessageBox::information(this, QStringLiteral("Password changed"),
                             QStringLiteral("Password changed successfully!"));
    // accept runs only after the success message is dismissed, because information is modal.
    accept();
}
