/*
 * Checks a rule built in the rule editor before it is stored, and gives the text the sender box
 * shows. ValidateRule tests, in order, the name, the listed senders, each message pattern's first
 * parameter, the presence of an action, and then each action through CheckAction, which reads the
 * action panels' values. errorText keeps the message of the first check that fails. SortedOrder
 * hands its list to CheckListModel's ordering.
 */
#include "ruleeditorrules.h"

#include "ui/addressbook/checklistmodel.h"
#include "ui/widgets/recipienttext.h"

namespace vexa::ui::ruleeditor {

namespace ap = actionpanels;

QString SenderText(quint8 senderType, const std::vector<CRecipient> &senders)
{
    // Listed senders, and any type besides the two named here, are shown through RecipientText.
    switch (senderType) {
    case CRule::AnySender:
        return QStringLiteral("##ALL##");
    case CRule::AddressBookSender:
        return QStringLiteral("##Everyone in Address Book##");
    default:
        return RecipientText(senders);
    }
}

namespace {

// The message of the first panel check of the action that fails; empty when all pass.
QString CheckAction(const CAction &action, const CRule &rule, const ap::PanelValues &panels)
{
    // value(id) gives an empty string when the panel has no text under that id, so a missing field
    // counts as empty.
    const auto empty = [&panels](int id) { return panels.texts.value(id).isEmpty(); };
    const QString missing = QStringLiteral("Action parameters should not be empty!");
    const QString noFile = QStringLiteral("MS Excel File path should not be empty!");
    const QString noSheet = QStringLiteral("Spreadsheet name should not be empty!");
    // Running a program or shutting the PC down is only for named senders: with any sender
    // anyone's SMS would do it, and with everyone in the address book too, since a "Register
    // Contact" rule lets any phone into the book.
    const auto anySender = [&rule](const char *action) {
        // Only ListedSender passes; any other sender type gets the message.
        return rule.SenderType != CRule::ListedSender
                   ? QStringLiteral("\"%1\" can only be used in a rule for named senders, not "
                                    "for ##ALL## or ##Everyone in Address Book##: please choose "
                                    "the senders!")
                         .arg(QLatin1String(action))
                   : QString();
    };
    // Action IDs with no case here, such as 6 or 12, need no panel value and always pass.
    switch (action.ActionID) {
    case 1:
        return empty(ap::ReplyText) ? missing : QString();
    case 2:
        // Forwarding is checked on its recipient list, not on a text field.
        return panels.forward.empty() ? QStringLiteral(
                   "Forwarded recipients inside the Action Parameters should not be empty!")
                                      : QString();
    case 3:
        // An empty program path is reported before the sender restriction.
        return empty(ap::ProgramPath) ? missing : anySender("Invoke External Application");
    case 4:
        return empty(ap::ShutdownMinutes) ? missing : anySender("Automatic Shutdown");
    case 5:
        return empty(ap::TextFolder) ? missing : QString();
    case 9:
        return empty(ap::CampaignName) ? missing : QString();
    case 10:
        // Only the first missing field is reported, in the order file, sheet, column.
        if (empty(ap::RetrievalFile))
            return noFile;
        if (empty(ap::RetrievalSheet))
            return noSheet;
        return empty(ap::RetrievalColumn)
                   ? QStringLiteral("Please specify a column number for information retrieval!")
                   : QString();
    case 11:
        if (empty(ap::RandomFile))
            return noFile;
        if (empty(ap::RandomSheet))
            return noSheet;
        return empty(ap::RandomCount)
                   ? QStringLiteral("Please specify number of records to retrieve!")
                   : QString();
    case 13:
        if (empty(ap::InsertFile))
            return noFile;
        return empty(ap::InsertSheet) ? noSheet : QString();
    case 14:
        // A selection below 0 means no voucher was chosen in the combo.
        return panels.combos.value(ap::VoucherCombo).selection < 0
                   ? QStringLiteral("Please select a valid eVoucher name!")
                   : QString();
    case 15:
        return empty(ap::ForumCode) ? QStringLiteral("Code number should not be empty!")
                                    : QString();
    default:
        return {};
    }
}

} // namespace

bool ValidateRule(const CRule &rule, const ap::PanelValues &panels,
                  const std::function<quint8(long msgPatternID)> &requiredParam, QString &errorText)
{
    // Cleared first so that a rule that passes leaves errorText empty.
    errorText.clear();
    if (rule.AutoResponseName.isEmpty())
        errorText = QStringLiteral("Please enter a rule name!");
    else if (rule.SenderType == CRule::ListedSender && rule.Senders.empty())
        errorText = QStringLiteral("Sender condition should not be empty!");
    if (errorText.isEmpty())
        for (const CMsgPattern &pattern : rule.MsgPatterns)
            if (pattern.Param(0).isEmpty() && requiredParam(pattern.MsgPatternID) >= 1) {
                errorText = QStringLiteral("Message Pattern condition should not be empty!");
                break;
            }
    if (errorText.isEmpty() && rule.Actions.empty())
        errorText = QStringLiteral("Please select at least one action!");
    if (errorText.isEmpty())
        for (const CAction &action : rule.Actions)
            if (errorText = CheckAction(action, rule, panels); !errorText.isEmpty())
                break;
    return errorText.isEmpty();
}

std::vector<int> SortedOrder(const QStringList &texts)
{
    // The QStringList is copied into the std::vector form CheckListModel takes.
    return CheckListModel::SortedOrder(std::vector<QString>(texts.begin(), texts.end()));
}

} // namespace vexa::ui::ruleeditor
