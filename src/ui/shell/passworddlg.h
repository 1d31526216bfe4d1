#pragma once

#include <QDialog>

class CPasswordManager;
class QLineEdit;

// Asks for the access password; closes with OK only once it is right. Cancel or the close box
// give Rejected, which callers treat as "no access".
class CPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPasswordDlg(QWidget *parent = nullptr);

    void SetIndex(quint8 index) { m_index = index; }
    quint8 Index() const { return m_index; }

    // The tools manager's password store, or none before start-up created it.
    static CPasswordManager *Store();

private:
    void OnOK();
    void OnChangePassword();

    QLineEdit *m_password;
    quint8 m_index = 0;
};
