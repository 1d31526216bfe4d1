#pragma once

#include "addressbook/recipient.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// "Export Address Book for DNC checks": the mobile numbers of the chosen contacts and groups, or
// of the whole address book, one a line, for the do-not-call register.
class CExportDNCDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CExportDNCDlg(QWidget *parent = nullptr);

    void SetTargetPath(const QString &path); // what "Browse ..." does once a file is chosen
    // Replaces the selection and rebuilds its text: "#" group name ";" for each group, then
    // contact name ";" for each contact.
    void SetSelection(const std::vector<CRecipient> &selection);
    void OnBrowse();       // "Browse ..."
    void ChooseContacts(); // "Contacts ..."
    void Export();         // "Export"

    QString m_strTargetPath;
    std::vector<CRecipient> m_selection;
    QString m_strSelection;

private:
    QLineEdit *m_target;
    QPlainTextEdit *m_selectionText;
    QCheckBox *m_onlyAccepting;
};
