#include "pageforms.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "ui/widgets/shadebutton.h"

#include <QListWidget>
#include <QMessageBox>

namespace vexa::ui {

int DefaultMessageType()
{
    const CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    return manager ? manager->GetDefaultDCS() : 0;
}

bool WithinMaxChars(QWidget *page, const QString &text, int maxChars)
{
    if (text.size() <= maxChars)
        return true;
    QMessageBox::warning(page, QStringLiteral("Vexa"),
                         QStringLiteral("Enter no more than %1 characters.").arg(maxChars));
    return false;
}

void ClearListSelection(QListWidget *list)
{
    list->clearSelection();
    // An item view given the focus makes its first entry current unless its current entry was
    // set through the view, even to none.
    list->setCurrentIndex(QModelIndex());
}

void StyleShadeButton(CShadeButton *button)
{
    button->SetShade(CShadeButton::HardBump, 8, 10);
}

} // namespace vexa::ui
