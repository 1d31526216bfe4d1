#pragma once

#include "addressbook/recipient.h"

#include <list>

class QWidget;

namespace vexa::ui {

// The two recipient pickers of the message pages. "Recipients..." opens "Select Recipients"
// with the list pre-selected, "Advanced ..." opens "Advanced Recipient Selection" with nothing
// selected; on OK the dialog's choice replaces the list and the result is true, on Cancel the
// list stays as it was.
bool PickRecipients(QWidget *parent, std::list<CRecipient> &recipients);
bool PickAdvancedRecipients(QWidget *parent, std::list<CRecipient> &recipients);

} // namespace vexa::ui
