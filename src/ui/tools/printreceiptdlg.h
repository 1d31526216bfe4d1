#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the reference number of an accounts record and finds the record, so that the main
// view can print its receipt. After OK the caller reads the number and the AccountsID.
class CPrintReceiptDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPrintReceiptDlg(QWidget *parent = nullptr);

    QString ReferenceNumber() const { return m_referenceNumber; }
    qint32 AccountsID() const { return m_accountsID; }

    void accept() override;

private:
    QLineEdit *m_referenceEdit;
    QString m_referenceNumber;
    qint32 m_accountsID = 0;
};
