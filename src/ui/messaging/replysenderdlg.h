#pragma once

#include <QDialog>

class CExtEdit;
class CShadeButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Send Message": a reply to the numbers the opener gives ("To", each followed by ";", as the
// transaction log lists them, or typed), each in the address book's form as "Send SMS" sends
// typed numbers. Send checks nothing else: it hands one job for the numbers to the
// interface manager (none when there are no numbers) and closes; a job no interface takes keeps
// the dialog open and says which interface is missing.
class CReplySenderDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CReplySenderDlg(QWidget *parent = nullptr);

    // The "To" text the dialog opens with; call before it is shown.
    void SetReplyNumber(const QString &numbers) { m_replyNumbers = numbers; }
    QString GetReplyNumber() const { return m_replyNumbers; }

    void OnSend(); // "Send"

    CExtEdit *MessageEdit() const { return m_message; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();

    QString m_replyNumbers;
    QPlainTextEdit *m_to;
    CExtEdit *m_message;
    QLabel *m_counter;
    QComboBox *m_messageType;
    QComboBox *m_priority;
    QCheckBox *m_ignoreSubscription;
    QLineEdit *m_senderID;
    CShadeButton *m_send;
    CShadeButton *m_cancel;
    bool m_initialised = false;
};
