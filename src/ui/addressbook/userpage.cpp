/*
 * Edits single contacts through a check list of contacts, a grid of the layout's fields and a
 * check list of groups. A queued click on a contact asks before unsaved entries are dropped, then
 * shows the stored contact in the grid and ticks its groups. m_nCurrentUserID is -1 while a new
 * contact is typed and otherwise holds the shown contact. Add stores the grid as a new contact,
 * Update writes it back under m_nCurrentUserID, and Delete removes every ticked contact.
 * OnClearEntries resets after each successful change, while activation and the timer reload the
 * lists and show the current contact again.
 */
#include "userpage.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "advselectdlg.h"
#include "chgmobiledlg.h"
#include "contactchecklist.h"
#include "contactfieldgrid.h"
#include "ui/messaging/testsenddlg.h"
#include "ui/widgets/mychecklistbox.h"
#include "ui_userpage.h"

#include <QMessageBox>
#include <QSignalBlocker>

CUserPage::CUserPage(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::CUserPage>())
{
    m_ui->setupUi(this);
    m_contactList = m_ui->contactList;
    m_groupList = m_ui->groupList;
    m_fieldGrid = m_ui->fieldGrid;
    vexa::ui::StyleEditButtons(EditButtons());
    // Styled on its own because it is not one of the edit buttons.
    m_ui->changeMobileButton->SetShade(CShadeButton::HardBump, 8, 10);

    connect(m_ui->addButton, &QPushButton::clicked, this, &CUserPage::OnAddContact);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CUserPage::OnDeleteContact);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CUserPage::OnUpdateContact);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CUserPage::OnClearEntries);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CUserPage::OnSearch);
    connect(m_ui->changeMobileButton, &QPushButton::clicked, this, &CUserPage::OnChangeMobile);
    connect(m_ui->sendTestButton, &QPushButton::clicked, this, &CUserPage::OnSendTest);
    connect(m_ui->selectAllCheck, &QCheckBox::clicked, this, &CUserPage::OnSelectAll);
    // Queued: the question it may ask comes once the list has finished with the click.
    connect(m_contactList, &CContactCheckList::SelectionChanged, this,
            &CUserPage::OnContactClicked, Qt::QueuedConnection);
    // Any edit in the grid or tick in the group list counts as an unsaved change.
    connect(m_fieldGrid, &CContactFieldGrid::ValueEdited, this, [this] { m_bModified = true; });
    connect(m_groupList, &QListWidget::itemChanged, this, [this] { m_bModified = true; });
    connect(&m_refreshTimer, &QTimer::timeout, this, &CUserPage::OnTimer);

    UpdateContactCount();
    FillGroupList();
    SetButtonState(ButtonState::NewContact);
    if (const CContactInfo *layout = AddrBk().ContactInfo.get()) {
        m_nFieldCount = layout->FieldCount;
        // Only the first FieldCount fields of the layout become grid rows; without a layout the
        // grid is not set up.
        m_fieldGrid->SetupFieldGrid(layout->Fields.mid(0, m_nFieldCount));
    }
    vexa::ui::StartServerRefresh(m_refreshTimer);
}

CUserPage::~CUserPage() = default;

CBaseAddrBkManager &CUserPage::AddrBk() const
{
    return vexa::ui::AddressBook();
}

vexa::ui::EditButtons CUserPage::EditButtons() const
{
    return {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton,
            m_ui->searchButton};
}

void CUserPage::SetButtonState(ButtonState state)
{
    vexa::ui::SetEditButtons(EditButtons(), state == ButtonState::ContactShown);
}

void CUserPage::UpdateContactCount()
{
    std::vector<vexa::ui::CheckListEntry> entries;
    {
        std::vector<CUser> contacts;
        AddrBk().GetAllContacts(contacts);
        entries.reserve(contacts.size());
        for (const CUser &contact : contacts)
            entries.push_back({contact.ContactInfoStr[0], contact.UserID});
    }
    m_contactList->Fill(std::move(entries));
    // The count label comes from GetContactCount, not from the number of listed entries.
    m_ui->contactCountLabel->setText(
        QStringLiteral("Total number of contacts : %1").arg(AddrBk().GetContactCount()));
}

void CUserPage::FillGroupList()
{
    // Blocked so refilling does not fire itemChanged and mark the form modified.
    const QSignalBlocker quiet(m_groupList);
    m_groupList->clear();
    for (const CUserGrp &group : vexa::ui::GroupsByName())
        m_groupList->AddString(group.Name, group.GrpID);
}

void CUserPage::OnClearEntries()
{
    UpdateContactCount();
    FillGroupList();
    SetButtonState(ButtonState::NewContact);
    m_contactList->SetCurSel(-1);
    // -1: the grid now holds a new contact.
    m_nCurrentUserID = -1;
    m_fieldGrid->ClearValues();
    m_bSelectAll = false;
    CBaseAddrBkManager &addrBk = AddrBk();
    if (addrBk.GetAutoInsertUserID()) {
        // With auto-insert on, the next ID is the highest plus the offset. For example, highest
        // 120 and offset 1 give 121, which is written into the "User ID" row behind the
        // GetUserIDIni prefix.
        const long next = addrBk.GetHighestID() + long(addrBk.GetUserIDOffset());
        const int row = addrBk.ContactInfo
                            ? addrBk.ContactInfo->FindFieldIndex(QStringLiteral("User ID"))
                            : -1;
        // The row must exist in the grid, which holds only the first FieldCount fields.
        if (row >= 0 && row < m_fieldGrid->rowCount())
            m_fieldGrid->SetValueText(row, addrBk.GetUserIDIni() + QString::number(next));
    }
    m_ui->selectAllCheck->setChecked(m_bSelectAll);
    // Cleared last, so a pre-filled User ID does not count as an unsaved change.
    m_bModified = false;
}

void CUserPage::OnSelchangeContactList()
{
    const int row = m_contactList->GetCurSel();
    if (row < 0)
        return;
    const long userID = m_contactList->GetItemData(row);
    m_nCurrentUserID = userID;
    CUser contact;
    // If GetContact fails, the grid shows this reset contact.
    contact.Reset();
    AddrBk().GetContact(userID, contact);
    m_fieldGrid->ShowContact(contact);
    {
        // Blocked so setting ticks does not fire itemChanged and mark the form modified; each
        // row's item data is its GrpID.
        const QSignalBlocker quiet(m_groupList);
        for (int i = 0; i < m_groupList->GetCount(); ++i)
            m_groupList->SetCheck(i, contact.IsInGroup(long(m_groupList->GetItemData(i))));
    }
    SetButtonState(ButtonState::ContactShown);
    m_ui->selectAllCheck->setChecked(m_bSelectAll);
    // Showing a stored contact leaves nothing unsaved.
    m_bModified = false;
}

bool CUserPage::MayReplaceEntries()
{
    // Asks only when something is unsaved; No is the default answer.
    return !m_bModified
           || QMessageBox::question(this, QStringLiteral("Contact"),
                                    QStringLiteral("The entries typed have not been saved. Throw "
                                                   "them away and show the contact chosen?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                  == QMessageBox::Yes;
}

void CUserPage::OnContactClicked()
{
    const int row = m_contactList->GetCurSel();
    if (row < 0 || m_contactList->GetItemData(row) == m_nCurrentUserID)
        return; // back on the contact being edited
    if (!MayReplaceEntries()) {
        // Keep typing: the list goes back to the contact being edited (none for a new one).
        m_contactList->SetCurSel(m_contactList->Model().FindItemData(m_nCurrentUserID));
        return;
    }
    OnSelchangeContactList();
}

void CUserPage::ReadEditors(CUser &contact)
{
    m_bSelectAll = m_ui->selectAllCheck->isChecked();
    // Reset empties GrpIDs before the ticked groups are appended.
    contact.Reset();
    m_fieldGrid->ReadContact(contact);
    for (int i = 0; i < m_groupList->GetCount(); ++i)
        if (m_groupList->GetCheck(i))
            contact.GrpIDs.push_back(long(m_groupList->GetItemData(i)));
}

bool CUserPage::Accepted(CUser &contact, const QString &caption)
{
    QString error;
    // A duplicate mobile passes the layout's check but leaves the engine's message.
    if (AddrBk().ValidateContact(contact, error) && error.isEmpty())
        return true;
    QMessageBox::warning(this, caption, error);
    return false;
}

void CUserPage::OnAddContact()
{
    CUser contact;
    ReadEditors(contact);
    // Set after ReadEditors, so an ID read from the grid never reaches AddContact.
    contact.UserID = 0;
    if (!Accepted(contact, QStringLiteral("Error in adding Contact")))
        return;
    if (AddrBk().AddContact(contact) != CBaseAddrBkManager::Ok)
        return; // the engine has told the user; the form keeps what was typed
    QMessageBox::information(this, QStringLiteral("Add Contact"),
                             QStringLiteral("New Contact added!"));
    OnClearEntries();
}

void CUserPage::OnUpdateContact()
{
    CUser stored;
    // The stored contact is fetched only to check that it still exists; its values are not used.
    if (m_nCurrentUserID == -1 || !AddrBk().GetContact(m_nCurrentUserID, stored)) {
        // The contact went away since it was shown: nothing to update, the grid stays.
        m_nCurrentUserID = -1;
        SetButtonState(ButtonState::NewContact);
        return;
    }
    CUser contact;
    ReadEditors(contact);
    // The ID comes from the shown contact, not from the grid.
    contact.UserID = m_nCurrentUserID;
    if (!Accepted(contact, QStringLiteral("Error in updating Contact")))
        return;
    if (AddrBk().UpdateContact(contact) != CBaseAddrBkManager::Ok)
        return;
    QMessageBox::information(this, QStringLiteral("Update Contact"),
                             QStringLiteral("Contact information updated!"));
    OnClearEntries();
}

void CUserPage::OnDeleteContact()
{
    // Delete works on the ticked contacts, not on the one shown in the grid.
    std::vector<long> userIDs = m_contactList->Model().CheckedIDs();
    if (userIDs.empty()) {
        QMessageBox::warning(
            this, QStringLiteral("Delete User"),
            QStringLiteral("No contact selected! Please select the contacts you want to delete."));
        return;
    }
    if (QMessageBox::question(this, QStringLiteral("Delete Contact"),
                              QStringLiteral("Are you sure to delete these contacts?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (AddrBk().DeleteContacts(userIDs) != CBaseAddrBkManager::Ok)
        return;
    // Cleared before the message, so the list already lacks the deleted contacts.
    OnClearEntries();
    QMessageBox::information(this, QStringLiteral("Delete Contacts"),
                             QStringLiteral("Contacts deleted!"));
}

void CUserPage::OnSelectAll()
{
    m_bSelectAll = m_ui->selectAllCheck->isChecked();
    m_contactList->Model().SetAllChecked(m_bSelectAll);
    // Delete follows the box: enabled when every contact is ticked, disabled when every tick is
    // cleared.
    m_ui->deleteButton->setEnabled(m_bSelectAll);
}

bool CUserPage::SelectContact(long userID)
{
    // A UserID that is not listed gives a negative row and false.
    const int row = m_contactList->Model().FindItemData(userID);
    if (row < 0)
        return false;
    m_contactList->SetCurSel(row);
    // Loads without asking about unsaved entries; OnSearch asks before calling this.
    OnSelchangeContactList();
    return true;
}

void CUserPage::OnSearch()
{
    CAdvSelectDlg search(this);
    search.SetMode(1);
    // The question comes only after a contact was chosen; a UserID of 0 means none was.
    if (search.exec() == QDialog::Accepted && search.m_selectedUserID != 0 && MayReplaceEntries())
        SelectContact(search.m_selectedUserID);
}

void CUserPage::OnChangeMobile()
{
    // Runs modally; nothing is read back from it.
    CChgMobileDlg change(this);
    change.exec();
}

void CUserPage::OnSendTest()
{
    CTestSendDlg test(this);
    test.exec();
}

void CUserPage::OnSetActive()
{
    // A new contact is simply reset.
    if (m_nCurrentUserID == -1) {
        OnClearEntries();
        return;
    }
    // Otherwise the lists are reloaded and the contact is shown again, which reloads the grid from
    // the stored contact and drops any unsaved entries.
    UpdateContactCount();
    FillGroupList();
    if (!SelectContact(m_nCurrentUserID)) {
        // Gone since it was shown: the grid stays for reference, but there is nothing left to
        // update or delete.
        m_nCurrentUserID = -1;
        SetButtonState(ButtonState::NewContact);
    }
}

void CUserPage::OnTimer()
{
    if (m_bModified)
        return; // the user's typing outweighs the refresh; the next tick tries again
    // Reached only while nothing is unsaved, so showing the current contact again loses no typing.
    OnSetActive();
}
