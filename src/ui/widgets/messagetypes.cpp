/*
 * Fills message-type combo boxes so that an entry's index is its type, adds the HTTP entries only
 * when the resource handler reports HTTP SMS, and then fixes the list's width.
 */
#include "messagetypes.h"

#include "core/resourcehandler.h"

#include <QComboBox>

namespace vexa::ui {

void FitToEntries(QComboBox *list)
{
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The hint is taken after the items are in and with AdjustToContents set, so it covers the
    // longest entry.
    list->setMinimumWidth(list->sizeHint().width());
}

void FillMessageTypes(QComboBox *list)
{
    list->clear();
    list->addItems({QStringLiteral("Normal Text via modem"), QStringLiteral("8-Bit Data via modem"),
                    QStringLiteral("Unicode Text via modem")});
    if (CResourceHandler::GetInstance()->GetHasHTTPSMS())
        list->addItems(
            {QStringLiteral("Normal Text via HTTP"), QStringLiteral("Unicode Text via HTTP")});
    FitToEntries(list);
}

void SelectMessageType(QComboBox *list, int messageType)
{
    // Example: type 3 on a list holding the three modem entries selects nothing (-1).
    list->setCurrentIndex(messageType >= 0 && messageType < list->count() ? messageType : -1);
}

} // namespace vexa::ui
