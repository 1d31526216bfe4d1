#pragma once

#include "tools/mcitem.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class CSearchMCDlg;
}
class CMCListModel;

// Lists the saved certificates and time chits, of one patient or all of them, and prints or
// voids one from the list's context menu.
class CSearchMCDlg : public QDialog
{
    Q_OBJECT
public:
    // The list's context menu commands.
    enum Command
    {
        PrintCommand = 10001,
        VoidCommand = 10002
    };

    explicit CSearchMCDlg(QWidget *parent = nullptr);
    ~CSearchMCDlg() override;

    const std::vector<CMCItem> &Results() const { return m_results; }
    qint32 SelectedMCId() const { return m_selectedMCId; }
    void OnListCommand(int command);

private:
    void OnSearch();
    void OnRetrieveAll();
    void ShowResults();
    void OnListContextMenu(const QPoint &pos);
    void PrintSelected();
    void VoidSelected();

    std::unique_ptr<Ui::CSearchMCDlg> m_ui;
    CMCListModel *m_model;
    std::vector<CMCItem> m_results;
    qint32 m_selectedMCId = 0;
};
