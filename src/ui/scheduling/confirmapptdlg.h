#pragma once

#include <QDateTime>
#include <QDialog>
#include <vector>

class CShadeButton;
class CSortListCtrl;

namespace vexa::ui {
class ApptListModel;
}

// "Confirm / Cancel Appointment": the appointments of the person whose number sent a message
// (as a recipient, directly or through a group), and the confirmation or cancellation the user
// records for the selected ones on that person's behalf. It stays open for further answers.
class CConfirmApptDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CConfirmApptDlg(QWidget *parent = nullptr);
    ~CConfirmApptDlg() override;

    void SetMobileNumber(const QString &mobile) { m_mobile = mobile; }
    void SetReceiveTime(const QDateTime &time) { m_receiveTime = time; }
    QString MobileNumber() const { return m_mobile; }
    QDateTime ReceiveTime() const { return m_receiveTime; }

    void FillAppointments();
    void StoreReply(bool confirm);
    CSortListCtrl *List() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    long ContactID() const; // 0 when no contact has the number

    QString m_mobile;
    QDateTime m_receiveTime;
    bool m_initialised = false;
    CSortListCtrl *m_list;
    vexa::ui::ApptListModel *m_model;
    CShadeButton *m_confirm;
    CShadeButton *m_cancel;
    CShadeButton *m_close;
};
