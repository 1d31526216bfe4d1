#pragma once

#include "accountsreports.h"
#include "accountsrules.h"
#include "tools/accountsquery.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CAccountsDlg;
}
class CAccountsListModel;
class CToolsManager;

// The accounts desk: searches the records of today, the current month or a chosen period,
// lists one row per item, splits the takings by the day's time slots, and leads to adding,
// changing and deleting records and to the tax, time and list settings.
class CAccountsDlg : public QDialog
{
    Q_OBJECT
public:
    enum Period
    {
        Today = 0,
        CurrentMonth = 1,
        Customized = 2
    };
    // The list's context menu commands.
    enum Command
    {
        ModifyCommand = 10001,
        DeleteCommand = 10002,
        PrintReceiptCommand = 10003
    };

    explicit CAccountsDlg(QWidget *parent = nullptr);
    ~CAccountsDlg() override;

    // The period's bounds as the two pickers hold them: both the moment the dialog was made
    // until the user picks other dates.
    QDateTime From() const { return m_from; }
    QDateTime To() const { return m_to; }
    void SetRange(const QDateTime &from, const QDateTime &to);

    // The last search and what it found, for the reports.
    const CAccountsQuery &CurrentQuery() const { return m_query; }
    std::vector<CAccountsItem> &Results() { return m_results; }
    const vexa::ui::accounts::Balances &GetBalances() const { return m_balances; }
    qint32 SelectedItem() const { return m_selectedItem; }

    void RunAccountsQuery();
    void FillAccountTypes();
    void FillPaymentTypes();
    void ModifySelectedAccount();
    void PrintSelectedReceipt();
    // The reports of the last search, each to a file the user chooses.
    void SaveAccountsSheetHtml();
    void SaveAccountsSheetExcel();
    void SaveCashBookHtml();
    void SaveCashBookExcel();
    void OnAccountsListCommand(int command);

protected:
    void showEvent(QShowEvent *event) override;
    // The close box keeps the ticked account types for the next opening; Esc does not.
    void closeEvent(QCloseEvent *event) override;

private:
    void InitDialog();
    void OnPeriodChanged();
    void OnSearch();
    QString ValidateAccountsQuery();
    // Asks for the access password when the switch is set: true when it may go on.
    bool PasswordGiven(int accessSwitch);
    bool MayChangeRecords();
    void DeleteSelectedItem();
    void OnListDoubleClicked(const QModelIndex &index);
    void OnListContextMenu(const QPoint &pos);
    void OnAddNew();
    void OnSettings();
    void OnAccountsConfig();
    void OnMedication();
    void OnPrintMC();
    void OnSearchMC();
    // What a report reads: copies of the last search, its balances and the engine's lists.
    vexa::ui::accounts::ReportInput MakeReportInput() const;
    using ReportWriter
        = vexa::ui::accounts::ReportResult (*)(const QString &, vexa::ui::accounts::ReportInput,
                                               vexa::ui::WorkProgress &);
    void SaveReport(bool workbook, ReportWriter write);
    CToolsManager &Tools() const;

    std::unique_ptr<Ui::CAccountsDlg> m_ui;
    CAccountsListModel *m_model;
    bool m_initialised = false;
    QDateTime m_from;
    QDateTime m_to;
    CAccountsQuery m_query;
    std::vector<CAccountsItem> m_results;
    qint32 m_selectedItem = 0;
    vexa::ui::accounts::Balances m_balances;
};
