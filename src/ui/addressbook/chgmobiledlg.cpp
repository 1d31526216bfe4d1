#include "chgmobiledlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

CChgMobileDlg::CChgMobileDlg(QWidget *parent)
    : QDialog(parent), m_oldMobile(new QLineEdit), m_newMobile(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Change Mobile number of contacts"));
    m_oldMobile->setObjectName(QStringLiteral("oldMobileEdit"));
    m_newMobile->setObjectName(QStringLiteral("newMobileEdit"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Existing Mobile Number: "), m_oldMobile);
    form->addRow(QStringLiteral("New Mobile Number: "), m_newMobile);
    auto *buttons = new QDialogButtonBox;
    QPushButton *change
        = buttons->addButton(QStringLiteral("Change"), QDialogButtonBox::AcceptRole);
    change->setObjectName(QStringLiteral("changeButton"));
    change->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(change, &QPushButton::clicked, this, &CChgMobileDlg::OnChange);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void CChgMobileDlg::OnChange()
{
    // Both numbers as typed: blanks are not trimmed.
    const QString oldMobile = m_oldMobile->text();
    QString newMobile = m_newMobile->text();
    if (oldMobile.isEmpty() || newMobile.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Empty mobile number"),
                             QStringLiteral("The mobile numbers must not be empty!"));
        return;
    }
    CBaseAddrBkManager &addrBk = vexa::ui::AddressBook();
    if (!newMobile.startsWith(QLatin1Char('+')) && addrBk.GetIncludeAreaCode())
        newMobile.prepend(addrBk.GetDefaultAreaCode());
    int count = 0;
    if (addrBk.ChangeMobileNumber(oldMobile, newMobile, count) != CBaseAddrBkManager::Ok)
        QMessageBox::warning(
            this, QStringLiteral("Error"),
            QStringLiteral("DB Error while changing mobile numbers. Please try again."));
    else
        QMessageBox::information(
            this, QStringLiteral("Success"),
            QStringLiteral("%1 contacts has changed the mobile number from %2 to %3 successfully.")
                .arg(QString::number(count), oldMobile, newMobile));
    accept();
}
