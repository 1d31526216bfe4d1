/*
 * Builds the agent connection dialog: a sortable four-column list over a standard item model, with
 * an OK button that accepts. The list is filled once, from the external interface manager's
 * connected agents, while the dialog is being constructed. Nothing refills it afterwards.
 */
#include "agentstatdlg.h"

#include "agentrules.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/vexaserver.h"
#include "reportlist.h"
#include "transactionlines.h"
#include "ui/widgets/sortlistctrl.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

CAgentStatDlg::CAgentStatDlg(QWidget *parent)
    : QDialog(parent), m_list(new CSortListCtrl(this)), m_model(new QStandardItemModel(this))
{
    setWindowTitle(QStringLiteral("Agent Connection Information"));
    m_list->setObjectName(QStringLiteral("connectionList"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("IP Address"),
                                        QStringLiteral("Status"),
                                        QStringLiteral("Last Heartbeat")});
    m_list->setModel(m_model);
    vexa::ui::messaging::StyleRecordList(m_list, {60, 100, 80, 200});
    // The heartbeat column is marked to sort as a date and time. FillList stores the raw value
    // under SortValueRole for this, because the shown text is formatted by ListDate.
    m_list->ColumnType[LastHeartbeat] = vexa::ui::SortAsDateTime;

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(500, 300);
    FillList();
}

void CAgentStatDlg::FillList()
{
    // Old rows are cleared first. With no manager the vector stays empty and the list shows no
    // rows instead of failing.
    m_model->removeRows(0, m_model->rowCount());
    std::vector<AGENT_CONNECTION> connections;
    if (const CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager())
        manager->GetConnectedAgents(connections);
    int row = 0;
    for (const AGENT_CONNECTION &connection : connections) {
        auto *name = new QStandardItem(connection.AgentName);
        // Each name item keeps its position in the manager's answer under UserRole, so a row can
        // still be traced back to that order after the user sorts.
        name->setData(row++, Qt::UserRole);
        auto *heartBeat
            = new QStandardItem(vexa::ui::messaging::ListDate(connection.LastHeartBeat));
        heartBeat->setData(connection.LastHeartBeat, vexa::ui::SortValueRole);
        m_model->appendRow(
            {name, new QStandardItem(connection.IPAddress),
             new QStandardItem(vexa::ui::messaging::AgentStateText(connection.Status)), heartBeat});
    }
}
