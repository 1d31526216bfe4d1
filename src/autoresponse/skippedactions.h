#pragma once

#include "rule.h"

#include <QString>
#include <QStringList>
#include <vector>

// Running a program or shutting the PC down is only for rules of named senders: on a rule for
// any sender anyone's SMS would set it off, and on a rule for everyone in the address book too,
// since any phone can join the book by SMS ("Register Contact"). The rule loop skips such actions
// of stored rules; these texts tell the user where they look.
namespace skippedactions {

struct RuleActions
{
    QString ruleName;
    quint8 senderType = CRule::AnySender;
    QStringList actionNames; // the skipped ones, in the rule's order
};

// For the rule editor, of the rule selected: empty when nothing of it is skipped.
QString EditorNote(const RuleActions &rule);
// The start-up notice naming every such rule: empty when there is none.
QString StartupNotice(const std::vector<RuleActions> &rules);
inline const QString Caption = QStringLiteral("Auto Response");

} // namespace skippedactions
