#pragma once

#include <QDialog>

class QLineEdit;

// "Change Mobile number of contacts": lists the contacts with the existing number and, once the
// user confirms, gives them the new one.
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
