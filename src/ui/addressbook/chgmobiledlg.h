#pragma once

#include <QDialog>

class QLineEdit;

// "Change Mobile number of contacts": gives every contact with the existing number the new one.
class CChgMobileDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CChgMobileDlg(QWidget *parent = nullptr);

    void OnChange();

private:
    QLineEdit *m_oldMobile;
    QLineEdit *m_newMobile;
};
