#pragma once

#include "addressbook/recipient.h"

#include <QDialog>
#include <QFont>
#include <map>
#include <memory>
#include <vector>

class CBaseAddrBkManager;
class CContactCheckList;
class CMyCheckListBox;

namespace Ui {
class CRecipientDlg;
}

// "Select Recipients": contact groups and single contacts ticked in two check lists, the
// contacts shown whole or by group through the filter. Callers hand their list in with
// SetRecipients and, after OK, take m_recipients: the ticked groups in the group list's order,
// then the ticked contacts by ascending UserID. Groups are not resolved into members.
class CRecipientDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr long NoFilter = -1;

    explicit CRecipientDlg(QWidget *parent = nullptr);
    ~CRecipientDlg() override;

    // The pre-selection; call before the dialog runs. The caller's list is not changed.
    void SetRecipients(const std::vector<CRecipient> &recipients);

    // The pre-selection before the run, the result after OK.
    std::vector<CRecipient> m_recipients;
    // The tick of every contact pre-selected or shown so far, by UserID, also while the filter
    // hides it.
    std::map<long, bool> m_contactChecks;
    bool m_bSelectAllGroups = false;
    bool m_bSelectAllContacts = false;

    void OnSelectAllGroups();
    void OnSelectAllContacts();
    void OnFilterChange();
    void accept() override; // "OK": builds the result

    CMyCheckListBox *m_groupList;
    CContactCheckList *m_contactList;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    void FillFilterList();
    void FillGroupList();
    void FillContactList();
    void CheckPreselectedGroups();
    void ApplyContactChecks();
    void SaveContactChecks();
    bool IsPreselected(quint8 type, long id) const;
    CBaseAddrBkManager &AddrBk() const;

    std::unique_ptr<Ui::CRecipientDlg> m_ui;
    QFont m_groupFont;
    bool m_initialised = false;
};
