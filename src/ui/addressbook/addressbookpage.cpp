/*
 * Hosts the inner address book sheet and carries out requests from other windows to show a
 * contact. ShowContact records the user ID and brings the page to the front. OnSetActive runs on
 * every activation: it copies a pending ID into the contact page once, clears the flag, then
 * refreshes the contact page.
 */
#include "addressbookpage.h"

#include "addressbooksheet.h"

#include <QTabWidget>
#include <QVBoxLayout>

CAddressBookPage::CAddressBookPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addressBookPage"));
    setWindowTitle(QStringLiteral("Address Book"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    m_pSheet = new CAddressBookSheet(this, 0);
    layout->addWidget(m_pSheet);
}

CAddressBookPage::~CAddressBookPage() = default;

void CAddressBookPage::OnSetActive()
{
    if (m_bShowContact) {
        // Written straight into the contact page's current-user field, so the contact page's
        // OnSetActive, called next, loads that contact.
        m_pSheet->m_contactPage.m_nCurrentUserID = m_nShowUserID;
        m_bShowContact = false;
    }
    // Runs whichever inner tab is in front.
    m_pSheet->m_contactPage.OnSetActive();
}

void CAddressBookPage::ShowContact(long userID)
{
    m_bShowContact = true;
    m_nShowUserID = userID;
    // The page lives in the main sheet's stack; the sheet is the tab widget above it.
    QWidget *ancestor = parentWidget();
    // Climbs the parents to the first QTabWidget. The inner sheet is a child of this page, not an
    // ancestor, so it is never found here.
    while (ancestor && !qobject_cast<QTabWidget *>(ancestor))
        ancestor = ancestor->parentWidget();
    auto *sheet = qobject_cast<QTabWidget *>(ancestor);
    // When the page is already current, or no tab widget was found, setCurrentWidget would signal
    // nothing, so OnSetActive is called directly.
    if (sheet && sheet->currentWidget() != this)
        sheet->setCurrentWidget(this); // the sheet activates the page
    else
        OnSetActive();
}
