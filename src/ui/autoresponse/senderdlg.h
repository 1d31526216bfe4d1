#pragma once

#include "addressbook/recipient.h"

#include <QDialog>
#include <QFont>
#include <memory>
#include <vector>

class CContactCheckList;

namespace Ui {
class CSenderDlg;
}

// "Select Sender": whose SMS a rule answers: anyone, everyone in the address book, or the
// contact groups and contacts ticked in two lists. The caller hands the rule's condition in with
// SetSenderType and SetSenderList and, after OK, reads m_nSenderType (-1 when no type is chosen)
// and m_senders: the ticked contacts from the last row to the first, then the ticked groups
// from the last row to the first.
class CSenderDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSenderDlg(QWidget *parent = nullptr);
    ~CSenderDlg() override;

    void SetSenderType(int senderType) { m_nSenderType = senderType; }
    void SetSenderList(const std::vector<CRecipient> &senders) { m_senders = senders; }

    // 1 when the list holds an entry of that type and ID.
    int IsInSenderList(quint8 type, long id) const;
    // The result of OK for the ticked rows, each list top to bottom: each entry goes in front of
    // the one before it.
    static std::vector<CRecipient> CollectSenders(const std::vector<long> &groupIDs,
                                                  const std::vector<long> &contactIDs);

    void OnSelchangeSenderType();
    void accept() override; // "OK"

    int m_nSenderType = 0;
    std::vector<CRecipient> m_senders;

    CContactCheckList *GroupList() const;
    CContactCheckList *ContactList() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    void LoadGroupList();
    void LoadContactList();
    void EnableLists(bool enable);

    std::unique_ptr<Ui::CSenderDlg> m_ui;
    QFont m_groupFont;
    bool m_initialised = false;
};
