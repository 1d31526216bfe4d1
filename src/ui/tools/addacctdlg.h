#pragma once

#include "tools/accountsitem.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CAddAcctDlg;
}
class CToolsManager;

// Enters a new accounts record or changes one: reference number, client, payment type,
// appointment book, assistant, remarks, date and time, and up to 19 item lines of account type,
// description and amount. Save hands the record to the accounts engine and closes with OK.
class CAddAcctDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ItemLines = 19;

    explicit CAddAcctDlg(QWidget *parent = nullptr);
    ~CAddAcctDlg() override;

    // Set before the dialog is shown: modify rather than add.
    void SetModify(bool modify) { m_modify = modify; }
    // Set before the dialog is shown for a modification: the record's fields, and its items as
    // the engine holds them.
    void SetAccount(const CAccountsItem &record);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void InitDialog();
    void SetUpGrid();
    void FillGrid();
    void OnSave();
    CToolsManager &Tools() const;

    std::unique_ptr<Ui::CAddAcctDlg> m_ui;
    bool m_initialised = false;
    bool m_modify = false;
    CAccountsItem m_record; // the record being changed; AccountsID 0 when adding
};
