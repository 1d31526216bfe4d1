/*
 * Builds the user-facing texts that name rule actions the rule loop skips: a note for one rule in
 * the editor and a start-up notice covering several rules. Both return an empty string when
 * nothing is skipped, so callers can test for emptiness to decide whether to show anything.
 */
#include "skippedactions.h"

namespace skippedactions {

namespace {

// Every sender type other than AddressBookSender gets the ##ALL## label, ListedSender included.
QString SenderLabel(quint8 senderType)
{
    return senderType == CRule::AddressBookSender ? QStringLiteral("##Everyone in Address Book##")
                                                  : QStringLiteral("##ALL##");
}

// Each name is wrapped in double quotes. For example, {A, B, C} gives "A", "B" and "C", a single
// name gives "A", and an empty list gives an empty string.
QString Quoted(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    if (quoted.size() <= 1)
        return quoted.join(QString());
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

QString EditorNote(const RuleActions &rule)
{
    if (rule.actionNames.isEmpty())
        return {};
    // one picks singular or plural wording. For example, one action X reads: its action "X" will
    // not run ... to run it.
    const bool one = rule.actionNames.size() == 1;
    const QString why = rule.senderType == CRule::AddressBookSender
                            ? QStringLiteral("which any phone can join by SMS (\"Register Contact\")")
                            : QStringLiteral("which answers anyone's SMS");
    return QStringLiteral("This rule is for %1, %2: its %3 %4 will not run. Choose named senders "
                          "with \"Sender ...\" to run %5.")
        .arg(SenderLabel(rule.senderType), why,
             one ? QStringLiteral("action") : QStringLiteral("actions"), Quoted(rule.actionNames),
             one ? QStringLiteral("it") : QStringLiteral("them"));
}

QString StartupNotice(const std::vector<RuleActions> &rules)
{
    QStringList lines;
    // Rules with no skipped actions get no line. Each line lists the rule name, its sender label
    // and its actions separated by commas.
    for (const RuleActions &rule : rules)
        if (!rule.actionNames.isEmpty())
            lines << QStringLiteral("\"%1\" (%2): %3")
                         .arg(rule.ruleName, SenderLabel(rule.senderType),
                              rule.actionNames.join(QStringLiteral(", ")));
    if (lines.isEmpty())
        return {};
    return QStringLiteral("These auto-response rules will not run a program or shut the PC down: "
                          "they are not for named senders, and a rule for ##ALL## answers "
                          "anyone's SMS, while any phone can join ##Everyone in Address Book## by "
                          "SMS (\"Register Contact\").\n\n%1\n\nChoose named senders for them in "
                          "the rule editor (Auto Response System) to run those actions.")
        .arg(lines.join(QLatin1Char('\n')));
}

} // namespace skippedactions
