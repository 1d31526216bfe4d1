#pragma once

#include "tools/voucher.h"

#include <QDateTime>
#include <QDialog>
#include <QStandardItemModel>
#include <memory>
#include <vector>

class CSortListCtrl;

namespace Ui {
class CVoucherDlg;
}

// "eVoucher Management System": the e-voucher definitions (name, status, quantity, validity,
// limit per number, serial prefix, message type and the SMS a claimant receives) and, for one
// voucher, who has claimed it. Vouchers are issued by claims, never here.
class CVoucherDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVoucherDlg(QWidget *parent = nullptr);
    ~CVoucherDlg() override;

    void LoadVoucherList();
    void OnSelchangeVoucherList();
    void OnAddVoucher();
    void OnUpdateVoucher();
    void OnDeleteVoucher();
    void OnClearEntries();
    void OnChangeContent();
    void OnRetrieveClaimed();

    // 1 when the voucher may be stored; else 0 with the message set. The status and message
    // type are the lists' selections (-1 when none).
    static int ValidateVoucher(const CVoucher &voucher, int status, int messageType,
                               QString &message);

    CSortListCtrl *ClaimedList() const;
    const std::vector<CVoucher> &Vouchers() const { return m_vouchers; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    void SetVoucherSelected(bool selected);
    qint32 SelectedVoucherID() const;
    // The voucher as the form holds it; false (message shown under the caption) when refused.
    bool ReadForm(CVoucher &voucher, const QString &errorCaption) const;
    void ShowVoucher(const CVoucher &voucher);

    std::unique_ptr<Ui::CVoucherDlg> m_ui;
    std::vector<CVoucher> m_vouchers;
    std::vector<CVoucherItem> m_items;
    QStandardItemModel m_claimedModel;
    QDateTime m_created;
    bool m_initialised = false;
};
