#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A yes/no question whose texts the caller may replace. m_result is 6 after Yes, 7 otherwise.
class CYesNoDlg : public QDialog
{
    Q_OBJECT
public:
    enum Answer
    {
        Yes = 6,
        No = 7
    };

    explicit CYesNoDlg(QWidget *parent = nullptr);

    QString m_caption = QStringLiteral("Confirmation");
    QString m_yesText = QStringLiteral("Yes");
    QString m_noText = QStringLiteral("No");
    QString m_message = QStringLiteral("Confirm action?");
    int m_result = No;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_messageLabel;
    QPushButton *m_yesButton;
    QPushButton *m_noButton;
};
