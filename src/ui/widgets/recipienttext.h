#pragma once

#include "addressbook/recipient.h"

#include <QString>
#include <list>
#include <vector>

namespace vexa::ui {

// The text that shows a message's recipients in its read-only recipients box: every group as
// "#" + name + ";" in list order, then every contact as name + ";" in list order, so groups
// always come first ("#Staff;#Clients;Alpha;Beta;"). Names come from the address book; a group
// or contact it no longer holds, and any other recipient type, adds nothing.
QString RecipientText(const std::vector<CRecipient> &recipients);
QString RecipientText(const std::list<CRecipient> &recipients);

} // namespace vexa::ui
