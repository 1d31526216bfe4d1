#pragma once

#include "addressbookui.h"

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <memory>

class CBaseAddrBkManager;
class CContactCheckList;
class CContactFieldGrid;
class CMyCheckListBox;
class CUser;

namespace Ui {
class CUserPage;
}

// The "Contact" tab of the address book: the contact list, an editor grid built from the
// contact-info layout, the groups the contact belongs to, and the buttons that add, update,
// delete and clear contacts, search for one and change a mobile number everywhere.
class CUserPage : public QWidget
{
    Q_OBJECT
public:
    explicit CUserPage(QWidget *parent = nullptr);
    ~CUserPage() override;

    // Refills the contact list and shows the total.
    void UpdateContactCount();
    // Refills the group list, every group unticked.
    void FillGroupList();
    // Ready for a new contact.
    void OnClearEntries();
    // Refreshes the lists and shows the current contact again, if it is still there.
    Q_INVOKABLE void OnSetActive();
    // The server address book's periodic refresh; skipped while the form has unsaved changes.
    void OnTimer();

    void OnAddContact();
    void OnUpdateContact();
    void OnDeleteContact();
    void OnSelchangeContactList();
    void OnSelectAll();
    void OnSearch();
    void OnChangeMobile();
    void OnSendTest();

    // The contact shown in the grid, -1 for none; the address book page sets it to ask for one.
    long m_nCurrentUserID = -1;
    bool m_bSelectAll = false;
    int m_nFieldCount = 35;
    int m_nGridCols = 2;
    QColor m_crNameBk{138, 146, 196};
    QColor m_crValueBk{186, 223, 224};
    QColor m_crGridBk{190, 197, 135};

    CContactCheckList *m_contactList;
    CMyCheckListBox *m_groupList;
    CContactFieldGrid *m_fieldGrid;
    QTimer m_refreshTimer;

    // The editor or the group ticks were changed since the form was last filled.
    bool HasUnsavedChanges() const { return m_bModified; }

private:
    enum class ButtonState
    {
        NewContact,
        ContactShown
    };
    vexa::ui::EditButtons EditButtons() const;
    void SetButtonState(ButtonState state);
    // Another contact was chosen in the list: shown once typed entries may go.
    void OnContactClicked();
    // True when nothing typed would be lost, or the user lets it go.
    bool MayReplaceEntries();
    // The editors and group ticks into a contact; false when the layout is missing.
    void ReadEditors(CUser &contact);
    // The layout's validation and duplicate check; false (message shown) when refused.
    bool Accepted(CUser &contact, const QString &caption);
    // Selects the contact's line and shows it; false when the list does not have it.
    bool SelectContact(long userID);
    CBaseAddrBkManager &AddrBk() const;

    std::unique_ptr<Ui::CUserPage> m_ui;
    bool m_bModified = false;
};
