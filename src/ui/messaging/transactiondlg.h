#pragma once

#include <QDialog>
#include <array>

class CShadeButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Transaction Record": one logged SMS, read-only. Its "APPROVE" button (the accepting command)
// stays hidden, and Enter presses "OK", which closes without approving.
class CTransactionDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTransactionDlg(QWidget *parent = nullptr);

    void SetIncomingLabels();
    void SetOutgoingLabels();
    void SetValues(const QString &party, const QString &dateTime, const QString &status,
                   const QString &message, const QString &terminal, const QString &route);

    CShadeButton *ApproveButton() const { return m_approve; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetLabels(const std::array<const char *, 6> &texts);

    std::array<QLabel *, 6> m_labels{};
    QLineEdit *m_party;
    QLineEdit *m_dateTime;
    QLineEdit *m_status;
    QLineEdit *m_terminal;
    QLineEdit *m_route;
    QPlainTextEdit *m_message;
    CShadeButton *m_approve;
    CShadeButton *m_ok;
};
