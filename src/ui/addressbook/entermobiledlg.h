#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "Enter Mobile Number": one number or several separated by commas, returned as typed.
class CEnterMobileDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CEnterMobileDlg(QWidget *parent = nullptr);

    void accept() override; // "OK"

    bool m_bShowHint = false; // shows "(Separate by commas)"; set before showing
    QString m_strMobile;      // the text typed, after OK

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_mobile;
    QLabel *m_hint;
};
