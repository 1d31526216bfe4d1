#pragma once

#include <QDialog>
#include <QStringList>
#include <QStringListModel>
#include <memory>

namespace Ui {
class CSendSMSToAllDlg;
}

// "Send SMS to All": one message to every number handed in (each number once, whatever its
// letter case), as one job; closes after the send.
class CSendSMSToAllDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSendSMSToAllDlg(QWidget *parent = nullptr);
    ~CSendSMSToAllDlg() override;

    // One number per vote; appended to those handed in before.
    void SetRecipients(const QStringList &numbers) { m_numbers << numbers; }
    void OnSend();

    // The numbers the message goes to, first occurrences in the order handed in.
    const QStringList &Recipients() const { return m_recipients; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();

    std::unique_ptr<Ui::CSendSMSToAllDlg> m_ui;
    QStringList m_numbers;
    QStringList m_recipients;
    QStringListModel m_listModel;
    bool m_initialised = false;
};
