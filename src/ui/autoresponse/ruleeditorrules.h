#pragma once

#include "actionpanels.h"
#include "autoresponse/rule.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The rule editor's rules, apart from the window: what the sender box shows and which rules may
// be stored.
namespace vexa::ui::ruleeditor {

// "##ALL##" for any sender, "##Everyone in Address Book##" for the address book, the senders'
// names (groups first) for listed senders.
QString SenderText(quint8 senderType, const std::vector<CRecipient> &senders);

// The checks, in order, of a rule built from the form and the action panels; the first that
// fails gives its message. requiredParam gives a pattern kind's parameter count (0 unknown).
bool ValidateRule(const CRule &rule, const actionpanels::PanelValues &panels,
                  const std::function<quint8(long msgPatternID)> &requiredParam,
                  QString &errorText);

// Indexes of the texts in the order a sorted list box shows them: ignoring letter case, equal
// texts in the order given.
std::vector<int> SortedOrder(const QStringList &texts);

} // namespace vexa::ui::ruleeditor
