#pragma once

#include <QDialog>

class QLineEdit;

// Changes the access password: the old one must be given (unless none is stored yet).
class CChgPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CChgPasswordDlg(QWidget *parent = nullptr);

    void SetIndex(quint8 index) { m_index = index; }

private:
    void OnOK();

    QLineEdit *m_oldPassword;
    QLineEdit *m_newPassword;
    quint8 m_index = 0;
};
