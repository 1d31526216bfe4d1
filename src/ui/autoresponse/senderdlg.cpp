/*
 * Lets the user choose whose SMS an auto-response rule answers: a sender type from a combo box
 * and, for type 2, ticked contact groups and contacts. The caller's type and list are applied on
 * the first show. That first show fills both check lists from the address book, ticks the stored
 * entries only when the type is 2, and enables the lists only for that type. Changing the combo
 * enables or disables the lists. OK replaces m_nSenderType and m_senders with the combo index and
 * the ticked rows.
 */
#include "senderdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "ui/addressbook/addressbookui.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui_senderdlg.h"

#include <QSignalBlocker>

CSenderDlg::CSenderDlg(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::CSenderDlg>())
{
    m_ui->setupUi(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CSenderDlg::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CSenderDlg::reject);
    connect(m_ui->senderTypeCombo, &QComboBox::currentIndexChanged, this,
            &CSenderDlg::OnSelchangeSenderType);
    // Typing into the box's edit field leaves no type chosen.
    connect(m_ui->senderTypeCombo, &QComboBox::editTextChanged, this, [this](const QString &text) {
        QComboBox *combo = m_ui->senderTypeCombo;
        // When the edit text changes because of an index change, it equals the item's text, so the
        // index is left alone.
        if (combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) != text) {
            combo->setCurrentIndex(-1);
            // Setting the index to -1 can clear the edit field, so the typed text is put back.
            combo->setEditText(text);
        }
    });
    m_groupFont = font();
    // The group list is drawn in a heavier copy of the dialog's font.
    m_groupFont.setWeight(QFont::DemiBold); // 600
}

CSenderDlg::~CSenderDlg() = default;

CContactCheckList *CSenderDlg::GroupList() const
{
    return m_ui->groupList;
}

CContactCheckList *CSenderDlg::ContactList() const
{
    return m_ui->contactList;
}

void CSenderDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSenderDlg::OnInitDialog()
{
    {
        // Blocks the change signal so that setting the stored type does not call
        // OnSelchangeSenderType before the lists are loaded; EnableLists runs at the end instead.
        const QSignalBlocker quiet(m_ui->senderTypeCombo);
        m_ui->senderTypeCombo->setCurrentIndex(
            m_nSenderType >= 0 && m_nSenderType <= 2 ? m_nSenderType : -1);
        if (m_ui->senderTypeCombo->currentIndex() < 0)
            m_ui->senderTypeCombo->setEditText(QString());
    }
    m_ui->groupList->setFont(m_groupFont);
    LoadGroupList();
    LoadContactList();
    const bool listed = m_nSenderType == 2;
    // The lists are filled first because ticks are set on rows that already exist. Stored entries
    // are ticked only for type 2.
    if (listed) {
        m_ui->contactList->Model().SetChecksByID(
            [this](long id) { return IsInSenderList(CRecipient::Contact, id) == 1; });
        m_ui->groupList->Model().SetChecksByID(
            [this](long id) { return IsInSenderList(CRecipient::Group, id) == 1; });
    }
    EnableLists(listed);
}

void CSenderDlg::LoadGroupList()
{
    std::vector<CUserGrp> groups;
    vexa::ui::AddressBook().GetAllGroups(groups);
    std::vector<vexa::ui::CheckListEntry> rows;
    rows.reserve(groups.size());
    for (const CUserGrp &group : groups)
        rows.push_back({group.Name, group.GrpID});
    m_ui->groupList->Fill(std::move(rows));
}

void CSenderDlg::LoadContactList()
{
    std::vector<CUser> contacts;
    vexa::ui::AddressBook().GetAllContacts(contacts);
    std::vector<vexa::ui::CheckListEntry> rows;
    rows.reserve(contacts.size());
    for (const CUser &contact : contacts)
        rows.push_back({contact.ContactInfoStr[0], contact.UserID});
    m_ui->contactList->Fill(std::move(rows));
}

void CSenderDlg::EnableLists(bool enable)
{
    m_ui->groupList->setEnabled(enable);
    m_ui->contactList->setEnabled(enable);
}

int CSenderDlg::IsInSenderList(quint8 type, long id) const
{
    // Both type and ID must match, so a group and a contact with the same ID are kept apart.
    for (const CRecipient &sender : m_senders)
        if (sender.RecipientType == type && sender.RecipientID == id)
            return 1;
    return 0;
}

void CSenderDlg::OnSelchangeSenderType()
{
    EnableLists(m_ui->senderTypeCombo->currentIndex() == 2);
}

std::vector<CRecipient> CSenderDlg::CollectSenders(const std::vector<long> &groupIDs,
                                                   const std::vector<long> &contactIDs)
{
    std::vector<CRecipient> senders;
    senders.reserve(groupIDs.size() + contactIDs.size());
    // Example: ticked contacts {4,7} and groups {2} give Contact 7, Contact 4, Group 2.
    for (auto id = contactIDs.rbegin(); id != contactIDs.rend(); ++id)
        senders.emplace_back(CRecipient::Contact, *id);
    for (auto id = groupIDs.rbegin(); id != groupIDs.rend(); ++id)
        senders.emplace_back(CRecipient::Group, *id);
    return senders;
}

void CSenderDlg::accept()
{
    m_nSenderType = m_ui->senderTypeCombo->currentIndex();
    // Ticks made while type 2 was chosen stay after switching to another type, and they are still
    // collected here.
    m_senders = CollectSenders(m_ui->groupList->Model().CheckedIDs(),
                               m_ui->contactList->Model().CheckedIDs());
    QDialog::accept();
}
