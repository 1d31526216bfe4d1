/*
 * Checks a handed-over job's numbers against the address book manager and logs, once per number,
 * each one that is left out as not subscribed to SMS.
 */
#include "notsubscribedlog.h"

#include "addressbook/notsubscribed.h"
#include "core/debugtool.h"
#include "core/resourcehandler.h"

void LogNotSubscribed(const QString &sender, const QStringList &numbers, int ignoreDNC)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CBaseAddrBkManager *book = handler->GetAddressBookManager();
    // Without an address book manager there are no contacts to check against, so nothing is
    // logged.
    if (ignoreDNC == 1 || !book)
        return;
    for (const auto &left : vexa::addressbook::NotSubscribed(*book, numbers))
        handler->Log(CDebugTool::Attention,
                     QStringLiteral("%1: %2 (%3) left out, not subscribed to SMS")
                         .arg(sender, left.number, left.name));
}
