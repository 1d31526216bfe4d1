#include "autoresponsemanager.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "platform/serialisedwrite.h"
#include "replyjob.h"
#include "rulespending.h"
#include "skippedactions.h"

#include <algorithm>
#include <system_error>

namespace {

void Note(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note, text);
}

} // namespace

CAutoResponseManager::CAutoResponseManager(CActionFactory::Maker makeAction)
    : m_actionFactory(std::move(makeAction))
{
}

CAutoResponseManager::~CAutoResponseManager()
{
    m_loop.Stop();
}

int CAutoResponseManager::Init()
{
    LoadSettings();
    if (const int code = LoadRules())
        return code;
    if (const int code = LoadPatternDetails())
        return code;
    if (const int code = LoadActionDetails())
        return code;
    if (const int code = LoadCampaigns())
        return code;
    if (const int code = m_patternManager.Init(m_patternDetails))
        return code;
    if (const int code = m_actionFactory.Init(m_actionDetails))
        return code;
    if (const int code = LoadPendingRules())
        return code;
    try {
        // The loop sleeps until an SMS is posted or a rule changes: a quiet program wakes for
        // nothing, and an SMS is taken as soon as it is posted. While the interfaces start, the
        // SMS wait and the loop looks again shortly.
        const bool started = m_loop.Start(
            QStringLiteral("AutoResponseLoop"),
            [this] {
                FetchReceivedSMS();
                ProcessReceivedSMS();
                return m_waiting.empty() ? vexa::platform::WorkerThread::Forever
                                         : std::chrono::milliseconds(100);
            },
            [] { Note(QStringLiteral("Auto Response Loop Thread exited")); });
        if (!started)
            return EventsFailed;
        m_running = true;
    } catch (const std::system_error &error) {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Critical,
            QStringLiteral("Auto Response Loop Thread not started: %1").arg(error.what()));
        return EventsFailed;
    }
    return 0;
}

void CAutoResponseManager::Stop()
{
    // Joined rather than given up on after a while: the clean-up below frees the objects a pass
    // still running would use.
    m_running = false;
    m_loop.Stop();
    m_patternManager.CleanUp();
    m_actionFactory.CleanUp();
}

void CAutoResponseManager::PostReceivedSms(const SMS_RCV_ITEM &item)
{
    PostRecordedSms(item, 0);
}

void CAutoResponseManager::PostRecordedSms(const SMS_RCV_ITEM &item, long mark)
{
    m_inbox.Add({item, mark});
    m_loop.Wake();
}

int CAutoResponseManager::LoadPendingRules()
{
    std::vector<CRulesPending::Entry> pending;
    const auto loaded = CRulesPending::EnsureTable();
    const auto read = loaded ? CRulesPending::Load(pending) : loaded;
    if (!read) {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Critical,
            QStringLiteral("Received SMS whose rules have not run cannot be read: %1")
                .arg(read.error));
        return DatabaseFailed;
    }
    if (!pending.empty())
        Note(QStringLiteral("%1 received SMS whose rules had not run are run now")
                 .arg(pending.size()));
    for (const CRulesPending::Entry &entry : pending)
        m_inbox.Add({entry.item, entry.mark});
    return 0;
}

void CAutoResponseManager::SendReply(const QString &number, const QString &message,
                                     int msgType) const
{
    SubmitReplyJob(number, message, msgType);
}

void CAutoResponseManager::FetchReceivedSMS()
{
    m_workList = std::move(m_waiting);
    m_waiting.clear();
    for (Received &received : m_inbox.TakeAll())
        m_workList.push_back(std::move(received));
    // Replies cannot leave while the interfaces start or stop: a recorded SMS waits for them,
    // and the ones after it wait in their order. When the program stops first, the SMS's mark
    // runs it at the next start.
    if (CResourceHandler::GetInstance()->IsEIManagerStarted())
        return;
    const auto first = std::find_if(m_workList.begin(), m_workList.end(),
                                    [](const Received &received) { return received.mark != 0; });
    m_waiting.assign(std::make_move_iterator(first), std::make_move_iterator(m_workList.end()));
    m_workList.erase(first, m_workList.end());
}

std::vector<CRule> CAutoResponseManager::RulesSnapshot() const
{
    std::lock_guard lock(m_ruleLock);
    return m_rules;
}

void CAutoResponseManager::ProcessReceivedSMS()
{
    for (Received &received : m_workList) {
        if (received.mark == 0) {
            RunRules(received.item);
            continue;
        }
        // The replies the rules queue and the removal of the SMS's mark are one write: a kill
        // leaves either both (the replies go out, the rules are done) or neither (the rules run
        // again at the next start), never a reply queued with its mark still there, which would
        // send the reply twice. Every writer takes the database lock before its transaction, so
        // an action that writes (a vote, a contact) takes it again here rather than the other
        // way round.
        const QString source = QString::fromLatin1(vexa::platform::Database::MainSource);
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        const auto done
            = vexa::platform::SerialisedWrite::Run(source, CRulesPending::LockName(), [&] {
                  SMS_RCV_ITEM item = received.item; // an action may change it; a retry starts anew
                  RunRules(item);
                  return CRulesPending::Done(received.mark);
              });
        if (!done)
            CResourceHandler::GetInstance()->Log(
                CDebugTool::Critical,
                QStringLiteral("Received SMS %1: its replies and the end of its rules could not be "
                               "recorded (%2); its rules run again at the next start")
                    .arg(received.mark)
                    .arg(done.error));
    }
    m_workList.clear();
}

void CAutoResponseManager::RunRules(SMS_RCV_ITEM &item)
{
    const QString sender = item.Sender;
    if (item.Message.isEmpty() && GetEmptySMSActive()) {
        SendReply(sender, GetEmptySMSMessage(), GetEmptySMSMsgType());
        return;
    }
    bool matched = false;
    for (const CRule &rule : RulesSnapshot()) {
        if (rule.Status != CRule::Active || !MatchSender(rule, sender))
            continue;
        Note(QStringLiteral("Sender condition matched for rule name: %1!")
                 .arg(rule.AutoResponseName));
        if (!MatchMsgPatterns(rule, item.Message))
            continue;
        matched = true;
        Note(QStringLiteral("Msg Pattern condition matched for rule name: %1!")
                 .arg(rule.AutoResponseName));
        ExecuteActions(rule, item, sender);
    }
    if (!matched && GetFitNoRulesActive())
        SendReply(sender, GetFitNoRulesMessage(), GetFitNoRulesMsgType());
}

bool CAutoResponseManager::MatchSender(const CRule &rule, const QString &senderNumber) const
{
    CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
    long userID = 0;
    const bool found = addressBook && addressBook->FindUserIDByMobile(userID, senderNumber);
    switch (rule.SenderType) {
    case CRule::AnySender:
        return true;
    case CRule::AddressBookSender:
        return found;
    case CRule::ListedSender:
        // Only a sender the address book knows can be listed: a stranger has no contact ID, and
        // an entry of ID 0 (a list token without digits) must not stand for every stranger.
        if (!found)
            return false;
        return std::any_of(rule.Senders.begin(), rule.Senders.end(), [&](const CRecipient &entry) {
            return entry.RecipientType == CRecipient::Group
                       ? addressBook->IsUserInGroup(userID, entry.RecipientID)
                       : entry.RecipientID == userID;
        });
    default:
        return false;
    }
}

bool CAutoResponseManager::MatchMsgPatterns(const CRule &rule, const QString &text) const
{
    if (rule.MsgPatterns.empty())
        return true;
    for (const CMsgPattern &entry : rule.MsgPatterns) {
        const CMsgPatternItem *pattern = m_patternManager.GetPattern(entry.MsgPatternID);
        if (pattern && pattern->Match(entry, text))
            return true;
    }
    return false;
}

bool CAutoResponseManager::ExecuteActions(const CRule &rule, SMS_RCV_ITEM &item,
                                          const QString &senderNumber)
{
    for (const CAction &entry : rule.Actions) {
        CActionItem *action = m_actionFactory.GetAction(entry.ActionID);
        if (!action) {
            // An inactive kind is left out on purpose; an active one without a class is a rule
            // that cannot do what it says.
            const auto kind = std::find_if(
                m_actionDetails.begin(), m_actionDetails.end(),
                [&](const CActionDetail &detail) { return detail.ActionID == entry.ActionID; });
            if (kind != m_actionDetails.end())
                CResourceHandler::GetInstance()->Log(
                    CDebugTool::Attention,
                    QStringLiteral("Rule \"%1\": action \"%2\" skipped: this program has no "
                                   "class for it")
                        .arg(rule.AutoResponseName, kind->ActionName));
            continue;
        }
        if (Skips(rule, *action)) {
            CResourceHandler::GetInstance()->Log(
                CDebugTool::Attention,
                QStringLiteral("Rule %1 is not for named senders: its action %2 is not run")
                    .arg(rule.AutoResponseName)
                    .arg(entry.ActionID));
            continue;
        }
        action->Execute(entry, item, senderNumber);
    }
    return true;
}

bool CAutoResponseManager::Skips(const CRule &rule, const CActionItem &action)
{
    return rule.SenderType != CRule::ListedSender && action.NeedsNamedSenders();
}

QStringList CAutoResponseManager::SkippedActionNames(const CRule &rule) const
{
    QStringList names;
    for (const CAction &entry : rule.Actions) {
        const CActionItem *action = m_actionFactory.GetAction(entry.ActionID);
        if (!action || !Skips(rule, *action))
            continue;
        const auto kind = std::find_if(
            m_actionDetails.begin(), m_actionDetails.end(),
            [&](const CActionDetail &detail) { return detail.ActionID == entry.ActionID; });
        names << (kind != m_actionDetails.end() ? kind->ActionName
                                                : QStringLiteral("action %1").arg(entry.ActionID));
    }
    return names;
}

QString CAutoResponseManager::SkippedActionsNotice() const
{
    std::vector<skippedactions::RuleActions> rules;
    for (const CRule &rule : RulesSnapshot())
        if (rule.Status == CRule::Active)
            rules.push_back({rule.AutoResponseName, rule.SenderType, SkippedActionNames(rule)});
    return skippedactions::StartupNotice(rules);
}
