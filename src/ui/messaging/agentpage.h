#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class CAgentPage;
}

// "Agent Manager" (server mode): adds, updates and deletes the agents that may connect to this
// server, and opens the list of agents connected now. Delete and Update work on the agent chosen
// in the list; Add only while none is chosen. Every change is told as the agent manager answered
// it: a change it could not store is an error, not a success.
class CAgentPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxDescription = 255;

    explicit CAgentPage(QWidget *parent = nullptr);
    ~CAgentPage() override;

    void FillAgentList();
    void OnSelchangeAgentList();
    void OnAddAgent();
    void OnUpdateAgent();
    void OnDeleteAgent();
    void OnClearEntries();
    void OnAgentConnection();

private:
    // Adds a new agent (ID 0) or updates the chosen one from the edit boxes.
    void SaveAgent(int agentID);
    int SelectedAgentID() const;
    void LimitDescription();

    std::unique_ptr<Ui::CAgentPage> m_ui;
};
