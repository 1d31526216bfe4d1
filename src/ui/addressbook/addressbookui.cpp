/*
 * Shared helpers for the address book pages. They cover reaching the engine, listing groups by
 * name, choosing a file, styling and enabling the edit buttons, and starting the server refresh
 * timer.
 */
#include "addressbookui.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookpictures.h"
#include "checklistmodel.h"
#include "core/resourcehandler.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/pickerfolder.h"

#include <QFileDialog>
#include <QTimer>

namespace vexa::ui {

CBaseAddrBkManager &AddressBook()
{
    // Looked up at every call, so callers get whichever manager the resource handler holds at that
    // moment.
    return *CResourceHandler::GetInstance()->GetAddressBookManager();
}

std::vector<CUserGrp> GroupsByName()
{
    std::vector<CUserGrp> groups;
    AddressBook().GetAllGroups(groups);
    std::vector<QString> names;
    for (const CUserGrp &group : groups)
        names.push_back(group.Name);
    std::vector<CUserGrp> sorted;
    // SortedOrder returns positions into names, and names was built in the same order as groups,
    // so each position picks the matching group.
    for (int position : CheckListModel::SortedOrder(names))
        sorted.push_back(groups[size_t(position)]);
    return sorted;
}

QString ChooseFile(QWidget *parent, const QString &caption, const QString &objectName,
                   const QStringList &filters, bool save, const QString &defaultSuffix)
{
    QFileDialog chooser(parent, caption);
    chooser.setObjectName(objectName);
    if (save)
        chooser.setAcceptMode(QFileDialog::AcceptSave);
    else
        chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilters(filters);
    if (!defaultSuffix.isEmpty())
        chooser.setDefaultSuffix(defaultSuffix);
    // Only the first chosen path is used; a cancel gives an empty list and so an empty string.
    const QStringList chosen = RunFileDialog(chooser);
    return chosen.isEmpty() ? QString() : chosen.front();
}

void StyleEditButtons(const EditButtons &buttons)
{
    // Null buttons are skipped, so pages with no search button still work.
    for (const auto &[button, picture] : {std::pair{buttons.add, ButtonPicture::Add},
                                          std::pair{buttons.remove, ButtonPicture::Delete},
                                          std::pair{buttons.update, ButtonPicture::Update},
                                          std::pair{buttons.clear, ButtonPicture::Clear},
                                          std::pair{buttons.search, ButtonPicture::Search}}) {
        if (!button)
            continue;
        // Uses the same shade settings as the advanced search dialog's buttons.
        button->SetShade(CShadeButton::HardBump, 8, 10);
        SetIconPair(button, picture);
    }
}

// Unlike StyleEditButtons, add, clear, remove and update are used without a null check, so they
// must all be set; search is left alone.
void SetEditButtons(const EditButtons &buttons, bool itemShown)
{
    buttons.add->setEnabled(!itemShown);
    buttons.clear->setEnabled(true);
    buttons.remove->setEnabled(itemShown);
    buttons.update->setEnabled(itemShown);
}

void StartServerRefresh(QTimer &timer)
{
    // On a local address book the timer is never started.
    if (CResourceHandler::GetInstance()->IsServerAddrBk())
        timer.start(ServerRefreshMs);
}

} // namespace vexa::ui
