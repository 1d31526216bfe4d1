/*
 * Edits contact groups. The group list comes from GroupsByName, and choosing a group loads its
 * name and description and ticks its members in the contact check list. Add and Update send the
 * name, description and ticked UserIDs to the engine; Delete confirms through CDelUserGrpDlg and
 * may also delete the group's members. OnClearEntries is the common reset, run after each
 * successful change, on activation and on a timer tick. m_bModified is set by typing and ticking
 * and cleared after each load, and while it is set the timer does not refresh.
 */
#include "usergrppage.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "advselectdlg.h"
#include "contactchecklist.h"
#include "delusergrpdlg.h"
#include "textlimit.h"
#include "ui_usergrppage.h"

#include <QMessageBox>
#include <QSet>
#include <QSignalBlocker>

namespace {
// Index 1 of the show combo lists only the group's members; any other index lists every contact.
constexpr int ShowMembersOnly = 1;
} // namespace

CUserGrpPage::CUserGrpPage(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CUserGrpPage>())
{
    m_ui->setupUi(this);
    m_groupList = m_ui->groupList;
    m_memberList = m_ui->memberList;
    m_showCombo = m_ui->showCombo;
    vexa::ui::StyleEditButtons(EditButtons());
    // The description is held to DescriptionLimit characters.
    vexa::ui::LimitText(m_ui->descriptionEdit, DescriptionLimit);

    connect(m_ui->addButton, &QPushButton::clicked, this, &CUserGrpPage::OnAddGroup);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CUserGrpPage::OnDeleteGroup);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CUserGrpPage::OnUpdateGroup);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CUserGrpPage::OnClearEntries);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CUserGrpPage::OnSearchContact);
    connect(m_groupList, &QListWidget::itemSelectionChanged, this,
            &CUserGrpPage::OnSelchangeGroupList);
    connect(m_showCombo, &QComboBox::currentIndexChanged, this, &CUserGrpPage::FillMemberList);
    connect(m_ui->groupNameEdit, &QLineEdit::textEdited, this, [this] { m_bModified = true; });
    connect(m_ui->descriptionEdit, &QPlainTextEdit::textChanged, this,
            [this] { m_bModified = true; });
    connect(&m_memberList->Model(), &vexa::ui::CheckListModel::CheckToggled, this,
            [this] { m_bModified = true; });
    connect(&m_refreshTimer, &QTimer::timeout, this, &CUserGrpPage::OnTimer);

    FillGroupList();
    {
        // Blocked so setting the index does not run FillMemberList through the connection above.
        const QSignalBlocker quiet(m_showCombo);
        m_showCombo->setCurrentIndex(0);
    }
    SetButtonState(ButtonState::NewGroup);
    vexa::ui::StartServerRefresh(m_refreshTimer);
    // Cleared last so the form starts unmodified whatever the setup emitted.
    m_bModified = false;
}

CUserGrpPage::~CUserGrpPage() = default;

CBaseAddrBkManager &CUserGrpPage::AddrBk() const
{
    return vexa::ui::AddressBook();
}

vexa::ui::EditButtons CUserGrpPage::EditButtons() const
{
    return {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton, m_ui->clearButton,
            m_ui->searchButton};
}

void CUserGrpPage::SetButtonState(ButtonState state)
{
    vexa::ui::SetEditButtons(EditButtons(), state == ButtonState::GroupShown);
}

long CUserGrpPage::SelectedGrpID() const
{
    const QList<QListWidgetItem *> selected = m_groupList->selectedItems();
    // -1 means no group is selected; each item keeps its GrpID in Qt::UserRole as a qint64.
    return selected.isEmpty() ? -1 : long(selected.front()->data(Qt::UserRole).toLongLong());
}

void CUserGrpPage::FillGroupList()
{
    // Blocked so clearing and refilling does not run OnSelchangeGroupList.
    const QSignalBlocker quiet(m_groupList);
    m_groupList->clear();
    for (const CUserGrp &group : vexa::ui::GroupsByName()) {
        auto *item = new QListWidgetItem(group.Name, m_groupList);
        item->setData(Qt::UserRole, qint64(group.GrpID));
    }
}

void CUserGrpPage::FillMemberList()
{
    const long grpID = SelectedGrpID();
    // A combo without a current item reports -1, which is treated as 0, all contacts.
    const int mode = std::max(0, m_showCombo->currentIndex());
    std::vector<CUser> contacts;
    AddrBk().GetAllContacts(contacts);
    std::vector<vexa::ui::CheckListEntry> entries;
    entries.reserve(contacts.size());
    QSet<long> members;
    for (const CUser &contact : contacts) {
        const bool member = contact.IsInGroup(grpID);
        // Members are counted over all contacts, so m_nMemberCount is the same in both views.
        if (member)
            members.insert(contact.UserID);
        if (member || mode != ShowMembersOnly)
            entries.push_back({contact.ContactInfoStr[0], contact.UserID});
    }
    m_nMemberCount = long(members.size());
    m_memberList->Fill(std::move(entries));
    // Ticks are set after Fill, by UserID: a member is ticked wherever it is listed.
    m_memberList->Model().SetChecksByID([&members](long id) { return members.contains(id); });
}

void CUserGrpPage::OnClearEntries()
{
    // Refilled first, then the selection is cleared with signals blocked so no group gets loaded.
    FillGroupList();
    SetButtonState(ButtonState::NewGroup);
    {
        const QSignalBlocker quiet(m_groupList);
        m_groupList->setCurrentRow(-1);
        m_groupList->clearSelection();
    }
    {
        const QSignalBlocker quiet(m_showCombo);
        m_showCombo->setCurrentIndex(0);
    }
    m_ui->groupNameEdit->clear();
    // Clearing the description fires textChanged and sets m_bModified, which is why the flag is
    // cleared at the end.
    m_ui->descriptionEdit->clear();
    m_ui->memberCountEdit->setText(QStringLiteral("0"));
    // With no group selected and the combo at 0, every contact is listed.
    FillMemberList();
    m_bModified = false;
}

void CUserGrpPage::OnSelchangeGroupList()
{
    const long grpID = SelectedGrpID();
    // Losing the selection loads nothing; the form keeps the last group's values.
    if (grpID == -1)
        return;
    QString name, description;
    AddrBk().GetGroupInfo(grpID, name, description);
    m_ui->groupNameEdit->setText(name);
    m_ui->descriptionEdit->setPlainText(description);
    FillMemberList();
    // Read after FillMemberList, which sets the count.
    m_ui->memberCountEdit->setText(QString::number(m_nMemberCount));
    SetButtonState(ButtonState::GroupShown);
    // setPlainText above fired textChanged and set the flag; a freshly loaded group is not an
    // unsaved change.
    m_bModified = false;
}

bool CUserGrpPage::ValidateGroup(const QString &name, QString &errorText)
{
    // Only an empty name is refused; the description may be empty.
    if (name.isEmpty()) {
        errorText = QStringLiteral("Please enter a Contact group name!");
        return false;
    }
    return true;
}

bool CUserGrpPage::ReadGroup(const QString &errorCaption, QString &name, QString &description)
{
    name = m_ui->groupNameEdit->text();
    description = m_ui->descriptionEdit->toPlainText();
    QString errorText;
    if (ValidateGroup(name, errorText))
        return true;
    QMessageBox::warning(this, errorCaption, errorText);
    return false;
}

void CUserGrpPage::OnAddGroup()
{
    QString name, description;
    if (!ReadGroup(QStringLiteral("Error in adding Contact Group"), name, description))
        return;
    // The members are every UserID ticked at this moment, whether ticked by hand or by
    // OnSearchContact.
    if (AddrBk().AddGroup(name, description, m_memberList->Model().CheckedIDs())
        != CBaseAddrBkManager::Ok)
        return; // the engine has told the user; the form keeps its state
    QMessageBox::information(this, QStringLiteral("Add User Contact"),
                             QStringLiteral("New Contact group added!"));
    OnClearEntries();
}

void CUserGrpPage::OnUpdateGroup()
{
    QString name, description;
    if (!ReadGroup(QStringLiteral("Error in updating Contact Group"), name, description))
        return;
    const std::vector<long> members = m_memberList->Model().CheckedIDs();
    if (AddrBk().UpdateGroup(SelectedGrpID(), name, description, members) != CBaseAddrBkManager::Ok)
        return;
    QMessageBox::information(this, QStringLiteral("Update Contact Group"),
                             QStringLiteral("Contact group information updated!"));
    OnClearEntries();
}

void CUserGrpPage::OnDeleteGroup()
{
    CDelUserGrpDlg confirm(this);
    if (confirm.exec() != QDialog::Accepted)
        return;
    const long grpID = SelectedGrpID();
    std::vector<long> members;
    AddrBk().GetGroupMemberIDs(grpID, members); // before the group goes away
    if (AddrBk().DeleteGroup(grpID) != CBaseAddrBkManager::Ok)
        return;
    // True when only the group was to go, or when the members were deleted too. A failed member
    // deletion still clears the form but shows no success message.
    const bool contactsGone = !confirm.GetDeleteContacts()
                              || AddrBk().DeleteContacts(members) == CBaseAddrBkManager::Ok;
    OnClearEntries();
    if (contactsGone)
        QMessageBox::information(this, QStringLiteral("Delete Contact Group"),
                                 QStringLiteral("Contact group deleted!"));
}

void CUserGrpPage::OnSearchContact()
{
    CAdvSelectDlg search(this);
    if (search.exec() != QDialog::Accepted)
        return;
    QSet<long> found;
    // Each chosen recipient's RecipientID is matched against the list's UserIDs.
    for (const CRecipient &result : search.m_results)
        found.insert(result.RecipientID);
    // The search replaces the ticks: exactly the chosen contacts that are listed.
    m_memberList->Model().SetChecksByID([&found](long id) { return found.contains(id); });
    // Marked modified so the refresh timer does not reset the new ticks before they are saved.
    m_bModified = true;
}

void CUserGrpPage::OnSetActive()
{
    // Any unsaved entries are dropped.
    OnClearEntries();
}

void CUserGrpPage::OnTimer()
{
    if (m_bModified)
        return; // the user's typing outweighs the refresh; the next tick tries again
    OnClearEntries();
}
