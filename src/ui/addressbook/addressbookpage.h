#pragma once

#include <QWidget>

class CAddressBookSheet;

// Page 0 of the main sheet, "Address Book": holds the inner sheet of the contact and group
// pages. Other windows ask it to show a contact (ShowContact); every activation carries out a
// pending request once and refreshes the contact page, whichever inner tab is in front.
class CAddressBookPage : public QWidget
{
    Q_OBJECT
public:
    explicit CAddressBookPage(QWidget *parent = nullptr);
    ~CAddressBookPage() override;

    // Run by the main sheet each time the page is brought to the front.
    Q_INVOKABLE void OnSetActive();
    // Asks for the contact to be shown, then brings the page to the front of the main sheet
    // (or, when it is there already, activates it again).
    void ShowContact(long userID);

    CAddressBookSheet *m_pSheet = nullptr;
    bool m_bShowContact = false;
    long m_nShowUserID = 0;
};
