/*
 * Lets the user choose recipients, both whole groups and single contacts, and returns them in
 * m_recipients after OK. SetRecipients seeds the preselection before the first show, and
 * OnInitDialog then fills the lists and applies it. The contact list shows only the filtered
 * group's members. m_contactChecks remembers each contact's tick across filter changes, so ticks
 * on hidden contacts survive. accept rebuilds m_recipients from the ticked groups and every ticked
 * entry in m_contactChecks.
 */
#include "recipientdlg.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "contactchecklist.h"
#include "ui/widgets/mychecklistbox.h"
#include "ui_recipientdlg.h"

#include <QSignalBlocker>

using vexa::ui::CheckListModel;

CRecipientDlg::CRecipientDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CRecipientDlg>())
{
    m_ui->setupUi(this);
    m_groupList = m_ui->groupList;
    m_contactList = m_ui->contactList;
    for (CShadeButton *button : {m_ui->okButton, m_ui->cancelButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    m_groupFont = m_groupList->font();
    // The group list's font is made semi-bold so groups look different from contacts.
    m_groupFont.setWeight(QFont::DemiBold); // weight 600
    m_groupList->setFont(m_groupFont);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CRecipientDlg::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->selectAllGroupsCheck, &QCheckBox::clicked, this,
            &CRecipientDlg::OnSelectAllGroups);
    connect(m_ui->selectAllContactsCheck, &QCheckBox::clicked, this,
            &CRecipientDlg::OnSelectAllContacts);
    // A new filter chosen from the list; typing in the edit field does nothing by itself.
    connect(m_ui->filterCombo, &QComboBox::currentIndexChanged, this,
            &CRecipientDlg::OnFilterChange);
}

CRecipientDlg::~CRecipientDlg() = default;

CBaseAddrBkManager &CRecipientDlg::AddrBk() const
{
    return vexa::ui::AddressBook();
}

void CRecipientDlg::SetRecipients(const std::vector<CRecipient> &recipients)
{
    m_recipients = recipients;
    for (const CRecipient &recipient : recipients)
        if (recipient.RecipientType == CRecipient::Contact)
            m_contactChecks.emplace(recipient.RecipientID, true); // a present ID keeps its flag
}

void CRecipientDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CRecipientDlg::OnInitDialog()
{
    // The filter must exist before the contact list, which reads the current filter to decide
    // which contacts to list.
    FillFilterList();
    FillGroupList();
    FillContactList();
    CheckPreselectedGroups();
    ApplyContactChecks();
}

void CRecipientDlg::FillFilterList()
{
    std::vector<CUserGrp> groups;
    AddrBk().GetAllGroups(groups);
    std::vector<QString> texts{QStringLiteral("*** No Filter ***")};
    std::vector<long> ids{NoFilter};
    for (const CUserGrp &group : groups) {
        texts.push_back(group.Name);
        ids.push_back(group.GrpID);
    }
    // A sorted combo box: a group may sort before "*** No Filter ***" and be the first filter.
    QComboBox *combo = m_ui->filterCombo;
    // Without the blocker, clearing and refilling would fire OnFilterChange and rebuild the
    // contact list halfway through.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // SortedOrder gives positions into texts, so each name stays paired with its ID when added in
    // sorted order.
    for (int position : CheckListModel::SortedOrder(texts))
        combo->addItem(texts[size_t(position)], qint64(ids[size_t(position)]));
    combo->setCurrentIndex(0);
}

void CRecipientDlg::FillGroupList()
{
    m_groupList->clear();
    for (const CUserGrp &group : vexa::ui::GroupsByName())
        m_groupList->AddString(group.Name, group.GrpID);
}

void CRecipientDlg::FillContactList()
{
    const QComboBox *combo = m_ui->filterCombo;
    const long filter
        = combo->currentIndex() < 0 ? NoFilter : long(combo->currentData().toLongLong());
    std::vector<CUser> contacts;
    AddrBk().GetAllContacts(contacts);
    std::vector<vexa::ui::CheckListEntry> entries;
    entries.reserve(contacts.size());
    // The group's members in the engine's order, as GetGroupMemberIDs lists them, read from one
    // copy of the address book instead of one engine call per member.
    for (const CUser &contact : contacts)
        if (filter == NoFilter || contact.IsInGroup(filter))
            entries.push_back({contact.ContactInfoStr[0], contact.UserID});
    m_contactList->Fill(std::move(entries));
}

bool CRecipientDlg::IsPreselected(quint8 type, long id) const
{
    // A recipient counts as preselected only if type and ID both match one in the list given to
    // SetRecipients.
    return std::find(m_recipients.begin(), m_recipients.end(), CRecipient(type, id))
           != m_recipients.end();
}

void CRecipientDlg::CheckPreselectedGroups()
{
    for (int row = 0; row < m_groupList->GetCount(); ++row)
        m_groupList->SetCheck(
            row, IsPreselected(CRecipient::Group, long(m_groupList->GetItemData(row))));
}

void CRecipientDlg::ApplyContactChecks()
{
    m_contactList->Model().SetChecksByID([this](long id) {
        const auto tick = m_contactChecks.find(id);
        // A contact missing from the map, or stored as false, shows unticked.
        return tick != m_contactChecks.end() && tick->second;
    });
}

void CRecipientDlg::SaveContactChecks()
{
    const CheckListModel &model = m_contactList->Model();
    // Only the contacts listed now are recorded; ticks stored for contacts hidden by the filter
    // are left as they were.
    for (int row = 0; row < model.Count(); ++row)
        m_contactChecks[model.ItemData(row)] = model.Checked(row);
}

void CRecipientDlg::OnFilterChange()
{
    // Saving before refilling keeps the ticks made under the old filter, which the refill would
    // otherwise lose.
    SaveContactChecks();
    FillContactList();
    ApplyContactChecks();
}

void CRecipientDlg::OnSelectAllGroups()
{
    m_bSelectAllGroups = m_ui->selectAllGroupsCheck->isChecked();
    for (int row = 0; row < m_groupList->GetCount(); ++row)
        m_groupList->SetCheck(row, m_bSelectAllGroups);
}

void CRecipientDlg::OnSelectAllContacts()
{
    m_bSelectAllContacts = m_ui->selectAllContactsCheck->isChecked();
    // Only the contacts shown under the current filter change; the others keep their stored ticks.
    m_contactList->Model().SetAllChecked(m_bSelectAllContacts);
}

void CRecipientDlg::accept()
{
    m_recipients.clear();
    // The visible list is saved first so the last ticks made on screen are part of the result.
    SaveContactChecks();
    for (int row = 0; row < m_groupList->GetCount(); ++row)
        if (m_groupList->GetCheck(row))
            m_recipients.emplace_back(CRecipient::Group, long(m_groupList->GetItemData(row)));
    // Walks the whole map, so contacts ticked earlier under another filter are included even if
    // not listed now.
    for (const auto &[userID, ticked] : m_contactChecks)
        if (ticked)
            m_recipients.emplace_back(CRecipient::Contact, userID);
    QDialog::accept();
}
