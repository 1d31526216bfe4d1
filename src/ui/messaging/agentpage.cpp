/*
 * Runs the agent list editor: a list of agents from the agent manager beside a name and
 * description form, with Add, Update, Delete, Clear and a connection-status dialog. Selecting an
 * agent fills the form and puts the buttons in edit mode; Clear refills the list and returns to
 * add mode. Add and Update share SaveAgent, which checks the name against the current agents
 * before calling the manager. Every manager change reports through Tell, where code 0 means
 * success.
 */
#include "agentpage.h"

#include "agentrules.h"
#include "agents/agentmanager.h"
#include "agentstatdlg.h"
#include "core/resourcehandler.h"
#include "ui/addressbook/addressbookpictures.h"
#include "ui_agentpage.h"

#include <QMessageBox>
#include <QSignalBlocker>

namespace {

// The result may be null, and each caller checks it before use.
CAgentManager *Agents()
{
    return CResourceHandler::GetInstance()->GetAgentManager();
}

// What an agent manager change answered: its success message, or the error it met.
void Tell(QWidget *parent, int code, const QString &caption, const QString &success,
          const QString &failure)
{
    // A failed delete with code 5 shows "The agent could not be deleted (error 5)."
    if (code == 0)
        QMessageBox::information(parent, caption, success);
    else
        QMessageBox::warning(parent, caption,
                             QStringLiteral("%1 (error %2).").arg(failure).arg(code));
}

} // namespace

CAgentPage::CAgentPage(QWidget *parent) : QWidget(parent), m_ui(new Ui::CAgentPage)
{
    m_ui->setupUi(this);
    for (CShadeButton *button : {m_ui->addButton, m_ui->deleteButton, m_ui->updateButton,
                                 m_ui->clearButton, m_ui->connectionButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    vexa::ui::SetIconPair(m_ui->addButton, vexa::ui::ButtonPicture::Add);
    vexa::ui::SetIconPair(m_ui->deleteButton, vexa::ui::ButtonPicture::Delete);
    vexa::ui::SetIconPair(m_ui->updateButton, vexa::ui::ButtonPicture::Update);
    vexa::ui::SetIconPair(m_ui->clearButton, vexa::ui::ButtonPicture::Clear);
    m_ui->connectionButton->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    connect(m_ui->agentList, &QListWidget::itemSelectionChanged, this,
            &CAgentPage::OnSelchangeAgentList);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CAgentPage::OnAddAgent);
    connect(m_ui->updateButton, &QPushButton::clicked, this, &CAgentPage::OnUpdateAgent);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &CAgentPage::OnDeleteAgent);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CAgentPage::OnClearEntries);
    connect(m_ui->connectionButton, &QPushButton::clicked, this, &CAgentPage::OnAgentConnection);
    connect(m_ui->agentDescEdit, &QPlainTextEdit::textChanged, this, &CAgentPage::LimitDescription);

    // The list is filled first, and the page starts in add mode with Delete and Update off until
    // an agent is selected.
    FillAgentList();
    m_ui->addButton->setEnabled(true);
    m_ui->clearButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(false);
    m_ui->updateButton->setEnabled(false);
}

CAgentPage::~CAgentPage() = default;

void CAgentPage::FillAgentList()
{
    // Signals are blocked so clearing and refilling do not fire OnSelchangeAgentList; the blocker
    // ends with this function.
    const QSignalBlocker quiet(m_ui->agentList);
    m_ui->agentList->clear();
    std::vector<CAgent> agents;
    if (const CAgentManager *manager = Agents())
        manager->GetAgents(agents);
    for (const CAgent &agent : agents) {
        auto *item = new QListWidgetItem(agent.AgentName);
        // The agent's ID is stored on the item, where SelectedAgentID reads it.
        item->setData(Qt::UserRole, agent.AgentID);
        m_ui->agentList->addItem(item);
    }
}

int CAgentPage::SelectedAgentID() const
{
    const QList<QListWidgetItem *> selected = m_ui->agentList->selectedItems();
    // 0 stands for no selection, the same value SaveAgent treats as adding.
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
}

void CAgentPage::LimitDescription()
{
    QPlainTextEdit *edit = m_ui->agentDescEdit;
    // Longer text is cut to its first MaxDescription characters and the cursor moves to the end.
    // Signals are blocked so the cut does not re-enter this slot.
    if (edit->toPlainText().size() <= MaxDescription)
        return;
    const QSignalBlocker quiet(edit);
    edit->setPlainText(edit->toPlainText().left(MaxDescription));
    edit->moveCursor(QTextCursor::End);
}

void CAgentPage::OnSelchangeAgentList()
{
    const int agentID = SelectedAgentID();
    // Deselection stops here and leaves the form and buttons as they are.
    if (agentID == 0)
        return;
    CAgent agent;
    // If the manager cannot return the agent, the form keeps its text, but the buttons still
    // switch to edit mode.
    if (Agents() && Agents()->GetAgent(agentID, agent)) {
        m_ui->agentNameEdit->setText(agent.AgentName);
        m_ui->agentDescEdit->setPlainText(agent.AgentDesc);
    }
    m_ui->addButton->setEnabled(false);
    m_ui->clearButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(true);
    m_ui->updateButton->setEnabled(true);
}

void CAgentPage::OnClearEntries()
{
    // Refilling drops the old items and the selection with them.
    FillAgentList();
    m_ui->addButton->setEnabled(true);
    m_ui->clearButton->setEnabled(true);
    m_ui->deleteButton->setEnabled(false);
    m_ui->updateButton->setEnabled(false);
    m_ui->agentList->clearSelection();
    m_ui->agentNameEdit->clear();
    m_ui->agentDescEdit->clear();
}

void CAgentPage::OnAddAgent()
{
    SaveAgent(0);
}

void CAgentPage::OnUpdateAgent()
{
    SaveAgent(SelectedAgentID());
}

void CAgentPage::SaveAgent(int agentID)
{
    CAgentManager *manager = Agents();
    if (!manager)
        return;
    const bool adding = agentID == 0;
    CAgent agent(m_ui->agentNameEdit->text(), m_ui->agentDescEdit->toPlainText(), agentID);
    std::vector<CAgent> agents;
    manager->GetAgents(agents);
    // The name is checked against the manager's current agents together with this agent's ID. A
    // non-empty answer is shown, and nothing is stored.
    if (const QString refusal
        = vexa::ui::messaging::CheckAgentName(agent.AgentName, agentID, agents);
        !refusal.isEmpty()) {
        QMessageBox::warning(this,
                             adding ? QStringLiteral("Error in adding agent")
                                    : QStringLiteral("Error in updating agent"),
                             refusal);
        return;
    }
    const int code = adding ? manager->AddAgent(agent) : manager->UpdateAgent(agent);
    if (adding)
        Tell(this, code, QStringLiteral("Add Agent"), QStringLiteral("New agent added!"),
             QStringLiteral("The new agent could not be stored"));
    else
        Tell(this, code, QStringLiteral("Update Agent"),
             QStringLiteral("Agent's information updated!"),
             QStringLiteral("The agent's information could not be stored"));
    // On success the form is cleared and the list reloaded; on failure the typed text stays for
    // another try.
    if (code == 0)
        OnClearEntries();
}

void CAgentPage::OnDeleteAgent()
{
    CAgentManager *manager = Agents();
    if (!manager)
        return;
    if (QMessageBox::question(this, QStringLiteral("Delete Agent"),
                              QStringLiteral("Are you sure to delete this agent?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int code = manager->DeleteAgent(SelectedAgentID());
    // The list is refreshed before the result message, and only on success.
    if (code == 0)
        OnClearEntries();
    Tell(this, code, QStringLiteral("Delete Agent"), QStringLiteral("Agent deleted!"),
         QStringLiteral("The agent could not be deleted"));
}

void CAgentPage::OnAgentConnection()
{
    // The status dialog is modal and local, so the call returns when it is closed.
    CAgentStatDlg connections;
    connections.exec();
}
