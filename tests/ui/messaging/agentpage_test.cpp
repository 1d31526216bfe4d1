// The agent list decides which agent PCs may log in to the server and where incoming SMS go: two
// agents whose names differ only in letter case would take each other's messages, and a change
// the agent manager could not store but reported as done would leave the user believing an agent
// exists. The connection list must show a real agent logged in over the network as "Ready".
#include "agentapi/vexaagent.h"
#include "eim/vexaserver.h"
#include "messagingfixture.h"
#include "support/backend.h"
#include "support/waituntil.h"
#include "ui/messaging/agentpage.h"
#include "ui/messaging/agentrules.h"
#include "ui/messaging/agentstatdlg.h"
#include "ui/support/picture.h"
#include "ui/widgets/sortlistctrl.h"

#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using vexa::test::ClickOn;
using vexa::test::TypeInto;

namespace {

// The helpers read and drive the agent page only through widgets found by object name, the same
// way a user sees them.
class AgentPageTest : public vexa::test::MessagingUiFixture
{
protected:
    // Which of Add, Delete, Update and Clear can be pressed, e.g. "A--C".
    static QString Buttons(const QWidget &page)
    {
        QString state;
        for (const auto &[name, letter] :
             {std::pair{"addButton", 'A'}, std::pair{"deleteButton", 'D'},
              std::pair{"updateButton", 'U'}, std::pair{"clearButton", 'C'}})
            state += page.findChild<QPushButton *>(QLatin1String(name))->isEnabled() ? QChar(letter)
                                                                                     : QChar('-');
        // E.g. "-DUC" is the state while an agent is selected: Add is off, and Delete, Update and
        // Clear are on.
        return state;
    }
    static QStringList Agents(const QWidget &page)
    {
        QStringList names;
        auto *list = page.findChild<QListWidget *>("agentList");
        for (int row = 0; row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    }
    // Selecting a row is enough: the page fills its fields and buttons in response to the
    // selection.
    static void Choose(QWidget &page, const QString &name)
    {
        auto *list = page.findChild<QListWidget *>("agentList");
        list->findItems(name, Qt::MatchExactly).front()->setSelected(true);
    }
    // Only fills the name and description fields; the caller presses the button.
    static void Enter(QWidget &page, const QString &name, const QString &description)
    {
        TypeInto(page, "agentNameEdit", name);
        page.findChild<QPlainTextEdit *>("agentDescEdit")->setPlainText(description);
    }
};

} // namespace

TEST(AgentRules, NameCheckAndStateTexts)
{
    using vexa::ui::messaging::CheckAgentName;
    const std::vector<CAgent> agents{CAgent("North", "", 1), CAgent("South", "", 2)};
    const QString inUse = "Agent name is in use! Please choose another agent name!";
    struct Case
    {
        const char *name;
        QString agentName;
        int agentID;
        QString expected;
    };
    // ID 0 stands for a new agent. A name clash is refused regardless of letter case, except when
    // the matching agent is the one being updated (ID 1 keeping "north"). An empty result means
    // the name is accepted.
    const Case cases[] = {
        {"empty name", "", 0, "Please enter an agent name!"},
        {"another agent's name in other letter case", "NORTH", 0, inUse},
        {"updating to another agent's name", "south", 1, inUse},
        {"an agent keeps its own name", "north", 1, ""},
        {"a new name", "East", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckAgentName(c.agentName, c.agentID, agents), c.expected) << c.name;

    QStringList states;
    for (int state : {0, 1, 2, 3, 4, 7})
        states << vexa::ui::messaging::AgentStateText(state);
    // Codes 0, 2, 3 and 4 have names, and others are shown as the number itself, so 1 and 7 come
    // out as "1" and "7".
    EXPECT_EQ(states, QStringList({"Init", "1", "UnAuthen", "Ready", "Closed", "7"}));
}

TEST_F(AgentPageTest, AddUpdateAndDeleteWithTheirChecksAndMessages)
{
    CAgentPage page;
    page.resize(640, 420);
    page.show();
    // With nothing selected, only Add and Clear can be pressed.
    EXPECT_EQ(Buttons(page), "A--C");
    EXPECT_EQ(page.findChild<QLineEdit *>("agentNameEdit")->maxLength(), 50);

    ClickOn(page, "addButton");
    Enter(page, "North", "Front desk");
    // Four presses produce four boxes in order: the empty name is refused, North and Zed are
    // added, and "nORTH" is refused as North's name in other letter case.
    ClickOn(page, "addButton");
    Enter(page, "Zed", "");
    ClickOn(page, "addButton");
    Enter(page, "nORTH", "");
    ClickOn(page, "addButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 4u);
    const auto &boxes = m_driver.MessageBoxes();
    EXPECT_EQ(boxes[0].caption, "Error in adding agent");
    EXPECT_EQ(boxes[0].text, "Please enter an agent name!");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[1].caption, "Add Agent");
    EXPECT_EQ(boxes[1].text, "New agent added!");
    EXPECT_EQ(boxes[1].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[3].text, "Agent name is in use! Please choose another agent name!");
    EXPECT_EQ(Agents(page), QStringList({"North", "Zed"}));
    EXPECT_EQ(page.findChild<QLineEdit *>("agentNameEdit")->text(), "nORTH")
        << "a refused name stays for correcting";

    Choose(page, "North");
    // Choosing a row loads its stored name and description and switches the buttons to the
    // selected state.
    EXPECT_EQ(Buttons(page), "-DUC");
    EXPECT_EQ(page.findChild<QLineEdit *>("agentNameEdit")->text(), "North");
    EXPECT_EQ(page.findChild<QPlainTextEdit *>("agentDescEdit")->toPlainText(), "Front desk");
    vexa::test::SavePicture(page, "agent-manager.png");
    page.findChild<QPlainTextEdit *>("agentDescEdit")->setPlainText("Back office");
    ClickOn(page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().last(), "Agent's information updated!");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Update Agent");
    // A successful update clears the selection, so the buttons return to the unselected state.
    EXPECT_EQ(Buttons(page), "A--C");
    CAgent stored;
    // Reads through the agent manager to show the change reached storage, not just the list.
    ASSERT_TRUE(m_agents->GetAgent(m_agents->GetAgentID("North"), stored));
    EXPECT_EQ(stored.AgentDesc, "Back office");

    Choose(page, "Zed");
    TypeInto(page, "agentNameEdit", "north");
    // Renaming Zed to "north" clashes with North and is refused with the update caption.
    ClickOn(page, "updateButton");
    EXPECT_EQ(m_driver.MessageBoxes().back().caption, "Error in updating agent");
    EXPECT_EQ(m_driver.MessageBoxes().back().text,
              "Agent name is in use! Please choose another agent name!");

    // The confirmation's answer is queued before Delete is pressed. After Yes, the agent is
    // removed and the fields are cleared.
    m_driver.AnswerMessageBox("Are you sure", QMessageBox::Yes);
    ClickOn(page, "deleteButton");
    EXPECT_EQ(m_driver.MessageBoxTexts().mid(m_driver.MessageBoxTexts().size() - 2),
              QStringList({"Are you sure to delete this agent?", "Agent deleted!"}));
    EXPECT_EQ(Agents(page), QStringList{"North"});
    EXPECT_EQ(Buttons(page), "A--C");
    EXPECT_EQ(page.findChild<QLineEdit *>("agentNameEdit")->text(), "");
    EXPECT_EQ(page.findChild<QPlainTextEdit *>("agentDescEdit")->toPlainText(), "");

    page.findChild<QPlainTextEdit *>("agentDescEdit")->setPlainText(QString(300, 'd'));
    // The description field holds at most 255 characters, so 300 typed become 255.
    EXPECT_EQ(page.findChild<QPlainTextEdit *>("agentDescEdit")->toPlainText().size(), 255);
}

// A change the agent manager could not store is told as an error, not as done.
TEST_F(AgentPageTest, AChangeTheAgentManagerCouldNotStoreIsAnError)
{
    const int north = AddAgent("North");
    CAgentPage page;
    page.show();
    // Every INSERT and UPDATE on the Agent table is refused, so both the add and the update fail
    // in storage after passing the name check.
    ASSERT_TRUE(vexa::test::RefuseRowChanges(vexa::platform::Database::MainSource, "Agent",
                                             "INSERT", "1 = 1"));
    ASSERT_TRUE(vexa::test::RefuseRowChanges(vexa::platform::Database::MainSource, "Agent",
                                             "UPDATE", "1 = 1"));
    Enter(page, "South", "");
    ClickOn(page, "addButton");
    Choose(page, "North");
    page.findChild<QPlainTextEdit *>("agentDescEdit")->setPlainText("changed");
    ClickOn(page, "updateButton");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].text, "The new agent could not be stored (error 504).");
    EXPECT_EQ(m_driver.MessageBoxes()[0].caption, "Add Agent");
    EXPECT_EQ(m_driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(m_driver.MessageBoxes()[1].text,
              "The agent's information could not be stored (error 504).");
    EXPECT_EQ(Agents(page), QStringList{"North"});
    // North stays selected and South is not listed, so the entered values can be retried.
    EXPECT_EQ(Buttons(page), "-DUC") << "the entries stay for another try";
    CAgent stored;
    ASSERT_TRUE(m_agents->GetAgent(north, stored));
    // The failed update left the stored description as it was at AddAgent.
    EXPECT_EQ(stored.AgentDesc, "");
}

TEST_F(AgentPageTest, WithoutAServerTheConnectionListIsEmpty)
{
    // Only the GSM terminal interface is started, so no server exists to report connections.
    StartInterfaces({"GSMTerminalManager"});
    CAgentPage page;
    page.show();
    m_driver.OnNextDialog<CAgentStatDlg>([](CAgentStatDlg &connections) {
        EXPECT_EQ(connections.windowTitle(), "Agent Connection Information");
        EXPECT_EQ(connections.List()->model()->rowCount(), 0);
        ClickOn(connections, "okButton");
    });
    ClickOn(page, "connectionButton");
}

// A real agent program logs in to a real server over loopback and is listed "Ready".
TEST_F(AgentPageTest, AnAgentConnectedOverLoopbackIsListedReady)
{
    AddAgent("Desk1");
    // With PortNum=0 here, the agent's PortNum is written from GetListeningPort after Init, so the
    // agent dials the port the server actually listens on.
    m_folder.WriteFile("EIM.ini", "[VexaServer]\nPortNum=0\n[ExtInterface]\nNumOfEI=1\n"
                                  "[EINames]\nEI1=VexaServer\n");
    CVexaServer *server = nullptr;
    CInterfaceRegistry kinds;
    // The factory keeps a raw pointer to the server it makes, while the unique_ptr goes to the
    // manager. The pointer is used only while m_eim lives.
    kinds.Register(QStringLiteral("VexaServer"), [&server] {
        auto made = std::make_unique<CVexaServer>();
        server = made.get();
        return made;
    });
    m_eim = std::make_unique<CEIManager>(std::move(kinds));
    ASSERT_EQ(m_eim->Init(), 0);
    CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
    ASSERT_TRUE(server);

    const QString agentFolder = m_folder.File("desk1");
    ASSERT_TRUE(QDir().mkpath(agentFolder));
    QFile ini(agentFolder + "/Agent.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nServerIP1=127.0.0.1\nPortNum="
              + QByteArray::number(server->GetListeningPort())
              + "\nAgentName=Desk1\nHeartBeatPeriod=200\nExpiredMultiplier=100\n");
    ini.close();
    CVexaAgent agent;
    agent.SetSettingsFolder(agentFolder);
    ASSERT_EQ(agent.Init(), 0u);
    // Status 3 is the code that AgentStateText names "Ready", so the wait ends once the only
    // connection has completed its log-in.
    ASSERT_TRUE(vexa::test::WaitUntil([&] {
        std::vector<AGENT_CONNECTION> connections;
        m_eim->GetConnectedAgents(connections);
        return connections.size() == 1 && connections.front().Status == 3;
    }));

    CAgentStatDlg connections;
    connections.show();
    QAbstractItemModel *model = connections.List()->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Desk1");
    EXPECT_EQ(model->index(0, 1).data().toString(), "127.0.0.1");
    EXPECT_EQ(model->index(0, 2).data().toString(), "Ready");
    // The heartbeat time varies from run to run, so only its presence is checked.
    EXPECT_FALSE(model->index(0, 3).data().toString().isEmpty());
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Name", "IP Address", "Status", "Last Heartbeat"}));
    vexa::test::SavePicture(connections, "agent-connection-information.png");
    agent.CleanUp();
}
