#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A message the user acknowledges. The caller may replace caption, button text and message
// before showing it.
class CAcceptDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAcceptDlg(QWidget *parent = nullptr);

    QString m_caption = QStringLiteral("Warning");
    QString m_buttonText = QStringLiteral("OK");
    QString m_message = QStringLiteral("Invalid action!");

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_messageLabel;
    QPushButton *m_okButton;
};
