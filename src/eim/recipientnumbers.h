#pragma once

#include "addressbook/recipient.h"
#include "gatewaycontacts.h"

#include <QStringList>
#include <functional>
#include <vector>

// The mobile numbers of a recipient list, each once (the first occurrence, case ignored). A
// group's members go to the end; a contact's mobile goes in front of the contacts placed since the
// last group, so a run of contacts comes out in reverse order, as it always has. Groups and
// contacts that no longer exist give nothing, nor does a contact without a mobile; a group member
// without one gives an empty number.
QStringList RecipientNumbers(const std::vector<CRecipient> &recipients,
                             const std::function<std::vector<QString>(long)> &groupMobiles,
                             const std::function<QString(long)> &contactMobile);
// The same through the address book's group and contact lookups.
QStringList RecipientNumbers(IGatewayContacts &contacts, const std::vector<CRecipient> &recipients);
