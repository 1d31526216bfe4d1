#pragma once

#include <QDialog>

class CSortListCtrl;
class QStandardItemModel;

// "Agent Connection Information": the agent programs connected to this server when it opened,
// with their address, state and last heart beat. A snapshot: it does not refresh while open.
class CAgentStatDlg : public QDialog
{
    Q_OBJECT
public:
    enum Column
    {
        Name,
        IPAddress,
        Status,
        LastHeartbeat,
        ColumnCount
    };

    explicit CAgentStatDlg(QWidget *parent = nullptr);

    CSortListCtrl *List() const { return m_list; }

private:
    void FillList();

    CSortListCtrl *m_list;
    QStandardItemModel *m_model;
};
