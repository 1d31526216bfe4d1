#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// "Send to one number multiple times": a test tool that has the modems send one text to one
// number (in the address book's form, as "Send SMS" sends typed numbers) as many times as asked,
// in a single job. A job the modems cannot take keeps the dialog
// open and says so.
class CTestSendDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTestSendDlg(QWidget *parent = nullptr);

    void OnSend(); // "Send"

private:
    QLineEdit *m_recipient;
    QPlainTextEdit *m_message;
    QLineEdit *m_times;
};
