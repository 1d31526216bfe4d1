#pragma once

#include <QDialog>

// "Transfer Main DB to Ext": the administrator's copy of the contact table of the main database
// into the extension database. "Address Book" runs it; the dialog stays open.
class CTransferDBDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTransferDBDlg(QWidget *parent = nullptr);

    void TransferAddressBook(); // "Address Book"
};
