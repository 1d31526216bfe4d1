/*
 * Asks the user to confirm deleting a contact group, with a tick box for deleting the group's
 * contacts as well. The box's state is copied into m_bDeleteContacts only when YES accepts the
 * dialog. After NO, or after closing the window, GetDeleteContacts therefore still reports false.
 */
#include "delusergrpdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDelUserGrpDlg::CDelUserGrpDlg(QWidget *parent)
    : QDialog(parent), m_deleteContacts(new QCheckBox(
                           QStringLiteral("Delete all contacts within this contact group ")))
{
    setWindowTitle(QStringLiteral("Delete Contact Group"));
    m_deleteContacts->setObjectName(QStringLiteral("deleteContactsCheck"));
    auto *buttons = new QDialogButtonBox;
    QPushButton *yes = buttons->addButton(QStringLiteral("YES"), QDialogButtonBox::AcceptRole);
    yes->setObjectName(QStringLiteral("yesButton"));
    yes->setDefault(true);
    buttons->addButton(QStringLiteral("NO"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("noButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Are you sure to delete this contact group?")));
    layout->addWidget(m_deleteContacts);
    layout->addWidget(buttons);
    // The box always starts unticked.
    m_bDeleteContacts = false;
    m_deleteContacts->setChecked(false);
}

void CDelUserGrpDlg::accept()
{
    // The box is read once, at YES, rather than on each toggle, so the flag holds only its final
    // state.
    m_bDeleteContacts = m_deleteContacts->isChecked();
    QDialog::accept();
}
