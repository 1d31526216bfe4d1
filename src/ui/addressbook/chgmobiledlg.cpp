/*
 * A dialog that moves contacts from one mobile number to another. OnChange reads both numbers and
 * gives only the new one the address book's area code. It then checks every contact's
 * ContactInfoStr[1] against the old number with the book's matcher and asks the user to confirm
 * the matches, naming at most MaxListed of them. ChangeMobileNumber gets the IDs of those matches.
 * The dialog closes after the write whether it succeeded or failed; declining the question leaves
 * it open.
 */
#include "chgmobiledlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Contacts named in the confirmation; the rest are counted.
constexpr qsizetype MaxListed = 20;
} // namespace

// The line edits start without a parent. Adding them to the form, and the form to this dialog's
// layout, makes the dialog own them.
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
    // As the default button, Change answers Enter in either field.
    change->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // Change is wired to OnChange and not to accepted, which nothing connects, so the dialog
    // closes only through OnChange's accept().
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
    // Only truly empty texts are refused; a number of blanks passes.
    if (oldMobile.isEmpty() || newMobile.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Empty mobile number"),
                             QStringLiteral("The mobile numbers must not be empty!"));
        return;
    }
    CBaseAddrBkManager &addrBk = vexa::ui::AddressBook();
    // Only the new number gets the area code; the old one is matched as typed through
    // TypedMobileMatch.
    newMobile = addrBk.MobileWithAreaCode(newMobile);
    // The user sees whom the change reaches and confirms it; only those contacts are changed.
    std::vector<CUser> contacts;
    addrBk.GetAllContacts(contacts);
    const auto isOld = addrBk.TypedMobileMatch(oldMobile);
    std::vector<long> confirmed;
    QStringList lines;
    for (const CUser &contact : contacts)
        if (isOld(contact.ContactInfoStr[1])) {
            confirmed.push_back(contact.UserID);
            // Naming stops at MaxListed but every match still goes into confirmed: 25 matches list
            // 20 names and then "... and 5 more".
            if (lines.size() < MaxListed)
                lines << QStringLiteral("%1 (%2)").arg(contact.ContactInfoStr[0],
                                                       contact.ContactInfoStr[1]);
        }
    // With no match the question is skipped, and ChangeMobileNumber still runs with the empty
    // list.
    if (!confirmed.empty()) {
        if (const qsizetype more = qsizetype(confirmed.size()) - lines.size(); more > 0)
            lines << QStringLiteral("... and %1 more").arg(more);
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Change Mobile Number"),
            QStringLiteral("The mobile number of these %1 contacts will change from %2 to %3:\n\n"
                           "%4\n\nChange them?")
                .arg(QString::number(confirmed.size()), oldMobile, newMobile,
                     lines.join(QLatin1Char('\n'))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return; // nothing changed; the numbers stay for another try
    }
    int count = 0;
    // count is filled by ChangeMobileNumber and is the number the success message reports.
    if (addrBk.ChangeMobileNumber(oldMobile, newMobile, count, &confirmed)
        != CBaseAddrBkManager::Ok)
        QMessageBox::warning(
            this, QStringLiteral("Error"),
            QStringLiteral("DB Error while changing mobile numbers. Please try again."));
    else
        QMessageBox::information(
            this, QStringLiteral("Success"),
            QStringLiteral("%1 contacts has changed the mobile number from %2 to %3 successfully.")
                .arg(QString::number(count), oldMobile, newMobile));
    // Reached on failure too, so another try needs the dialog opened again.
    accept();
}
