#pragma once

#include "addressbook/recipient.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The numbers a recipient job reaches. Groups add their members' mobiles at the end; a contact's
// mobile goes in at the insertion point, which moves to the end after each group and otherwise
// stays on the mobile just inserted, so a run of contacts comes out in reverse. Duplicates (case
// ignored) keep their first place. An empty mobile (a contact or member without one) is never a
// number.
QStringList RecipientJobNumbers(const std::vector<CRecipient> &recipients,
                                const std::function<std::vector<QString>(long)> &groupMobiles,
                                const std::function<QString(long)> &contactMobile);

// The same through the resource handler's address book; none without an address book.
QStringList RecipientJobNumbers(const std::vector<CRecipient> &recipients);
