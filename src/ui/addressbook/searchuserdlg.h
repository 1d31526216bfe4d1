#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CSearchUserDlg;
}
namespace vexa::ui {
class ContactTableModel;
}

// "Search Address Book": contacts whose name or mobile number contains a text; a double click
// on one ends the dialog with its UserID.
class CSearchUserDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSearchUserDlg(QWidget *parent = nullptr);
    ~CSearchUserDlg() override;

    void OnSearchByName();
    void OnSearchByMobile();
    void OnSearch();
    void OnDblclkResultList(const QModelIndex &index);

    int m_nSearchBy = -1; // 0 by name, 1 by mobile number
    QString m_strName;
    QString m_strMobile;
    long m_nSelectedUserID = 0;

private:
    // The controls into the members, and back.
    void ReadControls();
    void WriteControls();
    void EnableEdits();

    std::unique_ptr<Ui::CSearchUserDlg> m_ui;
    std::unique_ptr<vexa::ui::ContactTableModel> m_results;
};
