/*
 * Access-control settings page: five switches, each bound to a resource handler getter and setter
 * through the switches base class, behind the access password. Activate asks for the password each
 * time the page is chosen. On refusal it marks the page denied and reloads the switches from their
 * owner, so nothing ticked is applied. Apply will not turn a switch on while no access password is
 * stored; it first offers the change-password dialog.
 */
#include "cfgacpage.h"

#include "tools/passwordmanager.h"
#include "ui/shell/chgpassworddlg.h"
#include "ui/shell/passworddlg.h"
#include "ui_cfgacpage.h"

#include <QMessageBox>

using vexa::ui::config::PageKind;

namespace {

// Index 0 of the password store, used by both the login and the change dialog.
constexpr quint8 AccessPassword = 0;

bool PasswordStored()
{
    // Having no store counts as having no password.
    CPasswordManager *store = CPasswordDlg::Store();
    return store && store->HasPassword(AccessPassword);
}

} // namespace

CCfgACPage::CCfgACPage(QWidget *parent)
    : CCfgSwitchesPage(PageKind::AccessControl, parent), m_ui(std::make_unique<Ui::CCfgACPage>())
{
    m_ui->setupUi(this);
    SetSwitches({{m_ui->startupCheck, &CResourceHandler::GetAccessControlStartup,
                  &CResourceHandler::SetAccessControlStartup},
                 {m_ui->expAddrBkCheck, &CResourceHandler::GetAccessControlExpAddrBk,
                  &CResourceHandler::SetAccessControlExpAddrBk},
                 {m_ui->delTransCheck, &CResourceHandler::GetAccessControlDelTrans,
                  &CResourceHandler::SetAccessControlDelTrans},
                 {m_ui->delAcctCheck, &CResourceHandler::GetAccessControlDelAcct,
                  &CResourceHandler::SetAccessControlDelAcct},
                 {m_ui->queryAcctCheck, &CResourceHandler::GetAccessControlQueryAcct,
                  &CResourceHandler::SetAccessControlQueryAcct}});
}

CCfgACPage::~CCfgACPage() = default;

bool CCfgACPage::Activate()
{
    CPasswordDlg login(window());
    login.SetIndex(AccessPassword);
    if (login.exec() == QDialog::Accepted) {
        m_denied = false;
        return true;
    }
    QMessageBox::warning(window(), QStringLiteral("No Access Rights"),
                         QStringLiteral("You have no access rights to this function!"));
    m_denied = true;
    LoadFromOwner(); // whatever was ticked before the denial is dropped, never written
    return false;
}

void CCfgACPage::Apply()
{
    // A switch counts as newly ticked when its box is checked but its getter reports it off, for
    // example startup off in the settings but ticked now.
    const auto newlyTicked = [this] {
        std::vector<QCheckBox *> ticked;
        for (const SwitchSetting &setting : Switches())
            if (setting.check->isChecked() && !setting.Owner())
                ticked.push_back(setting.check);
        return ticked;
    };
    // The password dialog appears only when something new is ticked and no password exists;
    // unticking switches needs none.
    if (!newlyTicked().empty() && !PasswordStored()) {
        CChgPasswordDlg change(window());
        change.SetIndex(AccessPassword);
        change.exec();
        // The store is checked again rather than the dialog's result, because what matters is
        // whether a password now exists.
        if (!PasswordStored()) {
            // These are unticked before the base Apply runs, so they are written as off.
            for (QCheckBox *check : newlyTicked())
                check->setChecked(false);
            QMessageBox::warning(
                window(), QStringLiteral("No Access Password"),
                QStringLiteral("No access password is set, so a ticked switch would let anyone "
                               "through. The switches you ticked stay off until a password is "
                               "set with \"Change Password\"."));
        }
    }
    // Writes the switches as they stand after any unticking above.
    CCfgSwitchesPage::Apply();
}
