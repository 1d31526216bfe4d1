#pragma once

#include "addressbook/recipient.h"

#include <QDialog>
#include <memory>
#include <vector>

class CExtEdit;

namespace Ui {
class CSendSMSDlg;
}

// "Send SMS": one message to contacts and groups picked from the address book and to numbers
// typed with commas between them (or read from a file of contacts), each sent, checked for its
// contact's subscription and named in the log in the address book's form. Send checks what was
// entered, then hands the interface manager a job for the recipients and one for the typed numbers
// (recipients first) and closes; a job no interface takes keeps the dialog open and says which
// interface is missing.
class CSendSMSDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSendSMSDlg(QWidget *parent = nullptr);
    ~CSendSMSDlg() override;

    // The message the dialog opens with; call before it is shown.
    void SetMessage(const QString &message) { m_message = message; }

    void OnRecipients(); // "Recipients ...": contacts and groups from the address book
    void OnAdvanced();   // "Advanced ...": contacts found by their fields
    // "Retrieve from MS Excel": the mobile numbers of the contacts of a file, as typed numbers.
    void OnRetrieveFromExcel();
    void OnOK(); // "Send"

    CExtEdit *MessageEdit() const;
    // The contacts and groups the job goes to, shown in the recipients box.
    void SetRecipients(std::vector<CRecipient> recipients);

    std::vector<CRecipient> m_recipients;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();

    std::unique_ptr<Ui::CSendSMSDlg> m_ui;
    QString m_message;
    bool m_initialised = false;
};
