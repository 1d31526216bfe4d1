#pragma once

#include "actionitem.h"

// "Invoke External Application": opens the program or document the entry names (value 1). An
// executable file runs on its own; anything else goes to the desktop's opener (xdg-open). Both
// start from an argument vector through the launcher, never a shell, and the received message
// plays no part. Runs only for a rule of named senders.
class CActionInvokeExtApp : public CActionItem
{
public:
    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
    bool NeedsNamedSenders() const override { return true; }
};
