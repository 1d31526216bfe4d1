/*
 * Runs a recipient picker modally and copies its picks into the caller's list. On Cancel the list
 * is left untouched and false is returned.
 */
#include "pickrecipients.h"

#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/recipientdlg.h"

namespace vexa::ui {

bool PickRecipients(QWidget *parent, std::list<CRecipient> &recipients)
{
    CRecipientDlg dialog(parent);
    // This dialog starts from the current picks, while the advanced one starts empty and replaces
    // them.
    dialog.SetRecipients({recipients.begin(), recipients.end()});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    recipients.assign(dialog.m_recipients.begin(), dialog.m_recipients.end());
    return true;
}

bool PickAdvancedRecipients(QWidget *parent, std::list<CRecipient> &recipients)
{
    CAdvSelectDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    recipients.assign(dialog.m_results.begin(), dialog.m_results.end());
    return true;
}

} // namespace vexa::ui
