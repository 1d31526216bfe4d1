#pragma once

#include "tools/medicationentity.h"

#include <QDateTime>
#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class CMedicationDlg;
}
class CMedicationListModel;
class CMedicationManager;
class QModelIndex;

// Lists the medication and X-ray records of a period, record type and patient, and leads to
// adding, modifying and deleting records and to the list of medication and X-ray names.
class CMedicationDlg : public QDialog
{
    Q_OBJECT
public:
    // The list's context menu commands.
    enum Command
    {
        ModifyCommand = 10001,
        DeleteCommand = 10002
    };

    explicit CMedicationDlg(QWidget *parent = nullptr);
    ~CMedicationDlg() override;

    const CMedicationQuery &Query() const { return m_query; }
    const std::vector<CMedicationEntity> &Records() const { return m_records; }
    void OnListCommand(int command);
    void RefreshList();

private:
    CMedicationManager &Engine() const;
    void OnPeriodChanged();
    void OnSearch();
    void OnAddRecord();
    void OnManageItems();
    void OnListDoubleClicked(const QModelIndex &index);
    void OnListContextMenu(const QPoint &pos);
    void ModifyRecord();
    void DeleteRecord();

    std::unique_ptr<Ui::CMedicationDlg> m_ui;
    CMedicationListModel *m_model;
    CMedicationQuery m_query;
    std::vector<CMedicationEntity> m_records;
    qint32 m_selectedRecordID = 0;
    // The pickers show dates; the times the period began with stay as they were.
    QDateTime m_from;
    QDateTime m_to;
};
