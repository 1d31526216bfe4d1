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
    m_stopFetches.Cancel();
    m_fetcher.Stop();
    m_loop.Stop();
    m_onHold.LetGo();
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
        // Started before the loop, which hands it the SMS that wait on the web from its first
        // pass on.
        if (!m_fetcher.Start(
                QStringLiteral("AutoResponseFetch"),
                [this] {
                    PrepareWaits();
                    return vexa::platform::WorkerThread::Forever;
                },
                [] { Note(QStringLiteral("Auto Response Fetch Thread exited")); }))
            return EventsFailed;
        // The loop sleeps until an SMS is posted or a rule changes: a quiet program wakes for
        // nothing, and an SMS is taken as soon as it is posted. While the interfaces start, the
        // SMS wait and the loop looks again shortly.
        const bool started = m_loop.Start(
            QStringLiteral("AutoResponseLoop"),
            [this] {
                m_onHold.Send();
                FetchReceivedSMS();
                ProcessReceivedSMS();
                return m_waiting.empty() && m_onHold.Empty() ? vexa::platform::WorkerThread::Forever
                                                             : std::chrono::milliseconds(100);
            },
            [] { Note(QStringLiteral("Auto Response Loop Thread exited")); });
        if (!started) {
            m_fetcher.Stop();
            return EventsFailed;
        }
        m_running = true;
    } catch (const std::system_error &error) {
        m_fetcher.Stop();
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
    // still running would use. A web request in progress is cancelled rather than waited for,
    // so the joins are quick; its SMS keeps its mark.
    m_running = false;
    m_stopFetches.Cancel();
    m_fetcher.SignalStop();
    m_loop.SignalStop();
    m_fetcher.Stop();
    m_loop.Stop();
    for (const Received &received : m_fetchBox.TakeAll())
        LeftByStop(received);
    m_onHold.LetGo();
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
    const RepliesOnHold::Scope onHold(m_onHold);
    SubmitReplyJob(number, message, msgType);
}

void CAutoResponseManager::FetchReceivedSMS()
{
    m_workList = std::move(m_waiting);
    m_waiting.clear();
    for (Received &received : m_inbox.TakeAll())
        m_workList.push_back(std::move(received));
    // Replies cannot leave while the interfaces start or stop, or while this program may not
    // send: a recorded SMS waits for sending, and the ones after it wait in their order. When the
    // program stops first, the SMS's mark runs it at the next start.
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
    for (auto next = m_workList.begin(); next != m_workList.end(); ++next) {
        Received &received = *next;
        if (!received.pass) {
            received.pass = std::make_shared<RulePass>();
            received.pass->rules = RulesSnapshot();
            // An SMS whose actions wait on the web waits aside for them; the next SMS go on.
            if (m_fetcher.IsRunning()) {
                received.pass->walked = true;
                received.pass->waits = Waits(received.item, received.pass->rules);
                if (!received.pass->waits.empty()) {
                    m_fetchBox.Add(std::move(received));
                    m_fetcher.Wake();
                    continue;
                }
            }
        }
        if (!RunReceived(received)) {
            // Sending stopped during its rules: it and the SMS after it wait for sending again,
            // in their order.
            m_waiting.insert(m_waiting.end(), std::make_move_iterator(next),
                             std::make_move_iterator(m_workList.end()));
            break;
        }
    }
    m_workList.clear();
}

bool CAutoResponseManager::RunReceived(Received &received)
{
    if (received.mark == 0) {
        // Nothing runs these rules again: a reply refused while this program may not send is
        // put on hold itself.
        const RepliesOnHold::Scope onHold(m_onHold);
        RunRules(received.item, *received.pass);
        return true;
    }
    // The replies the rules queue and the removal of the SMS's mark are one write: a kill
    // leaves either both (the replies go out, the rules are done) or neither (the rules run
    // again at the next start), never a reply queued with its mark still there, which would
    // send the reply twice. Every writer takes the database lock before its transaction, so
    // an action that writes (a vote, a contact) takes it again here rather than the other
    // way round. What the actions waited for on the web is already there: the write is short.
    const QString source = QString::fromLatin1(vexa::platform::Database::MainSource);
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    bool held = false;
    const auto done = vexa::platform::SerialisedWrite::Run(source, CRulesPending::LockName(), [&] {
        SMS_RCV_ITEM item = received.item; // an action may change it; a retry starts anew
        const HeldReplies refused;
        RunRules(item, *received.pass);
        held = refused.Any();
        // A wait the stop cut short inside the pass leaves the rules to the next start.
        if (received.pass->waitedInPass && m_stopFetches.IsCancelled()) {
            held = false;
            return vexa::platform::SqlResult{
                false, QStringLiteral("the program stopped while an action waited on the web"), 0,
                false};
        }
        // A reply refused because this program may not send now (its sending permit lapsed
        // while the rules ran) would be lost with the mark: the rules' write is undone, with
        // the replies queued before the refusal, and the rules run again later.
        if (held)
            return vexa::platform::SqlResult{
                false, QStringLiteral("a reply was refused: this program may not send now"), 0,
                false};
        return CRulesPending::Done(received.mark);
    });
    if (held) {
        Note(QStringLiteral("Received SMS %1: a reply was refused as this program may not send "
                            "now; its rules run again once this program may send")
                 .arg(received.mark));
        return false;
    }
    if (!done)
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Critical,
            QStringLiteral("Received SMS %1: its replies and the end of its rules could not be "
                           "recorded (%2); its rules run again at the next start")
                .arg(received.mark)
                .arg(done.error));
    return true;
}

void CAutoResponseManager::PrepareWaits()
{
    for (Received &received : m_fetchBox.TakeAll()) {
        RulePass &pass = *received.pass;
        for (const Slot &slot : pass.waits) {
            if (m_stopFetches.IsCancelled())
                break;
            const CAction &entry = pass.rules[slot.first].Actions[slot.second];
            if (const CActionItem *action = m_actionFactory.GetAction(entry.ActionID))
                pass.prepared[slot]
                    = action->Prepare(entry, received.item, received.item.Sender, m_stopFetches);
        }
        if (m_stopFetches.IsCancelled()) {
            LeftByStop(received);
            continue;
        }
        m_inbox.Add(std::move(received));
        m_loop.Wake();
    }
}

void CAutoResponseManager::LeftByStop(const Received &received)
{
    Note(received.mark != 0
             ? QStringLiteral("Received SMS %1: the program stopped while its rules waited on the "
                              "web; they run at the next start")
                   .arg(received.mark)
             : QStringLiteral("SMS from %1: the program stopped while its rules waited on the "
                              "web; they are not run")
                   .arg(received.item.Sender));
}

std::vector<CAutoResponseManager::Slot>
CAutoResponseManager::Waits(const SMS_RCV_ITEM &item, const std::vector<CRule> &rules) const
{
    std::vector<Slot> waits;
    if (item.Message.isEmpty() && GetEmptySMSActive())
        return waits;
    WalkRules(item, item.Sender, rules, false, [&](size_t ruleIndex) {
        WalkActions(rules[ruleIndex], false, [&](size_t entryIndex, CActionItem &action) {
            if (action.WaitsOnPeer(rules[ruleIndex].Actions[entryIndex], item, item.Sender))
                waits.emplace_back(ruleIndex, entryIndex);
        });
    });
    return waits;
}

void CAutoResponseManager::RunRules(SMS_RCV_ITEM &item)
{
    RulePass pass;
    pass.rules = RulesSnapshot();
    RunRules(item, pass);
}

void CAutoResponseManager::RunRules(SMS_RCV_ITEM &item, RulePass &pass)
{
    const QString sender = item.Sender;
    // Sent as the actions send theirs: a refusal goes to the pass's scope, which counts it for a
    // marked SMS's rules to run again or puts the reply on hold.
    if (item.Message.isEmpty() && GetEmptySMSActive()) {
        SubmitReplyJob(sender, GetEmptySMSMessage(), GetEmptySMSMsgType());
        return;
    }
    const bool matched = WalkRules(item, sender, pass.rules, true, [&](size_t ruleIndex) {
        RunActions(pass.rules[ruleIndex], ruleIndex, item, sender, &pass);
    });
    if (!matched && GetFitNoRulesActive())
        SubmitReplyJob(sender, GetFitNoRulesMessage(), GetFitNoRulesMsgType());
}

bool CAutoResponseManager::WalkRules(const SMS_RCV_ITEM &item, const QString &senderNumber,
                                     const std::vector<CRule> &rules, bool log,
                                     const std::function<void(size_t)> &matched) const
{
    bool any = false;
    for (size_t ruleIndex = 0; ruleIndex < rules.size(); ++ruleIndex) {
        const CRule &rule = rules[ruleIndex];
        if (rule.Status != CRule::Active || !MatchSender(rule, senderNumber))
            continue;
        if (log)
            Note(QStringLiteral("Sender condition matched for rule name: %1!")
                     .arg(rule.AutoResponseName));
        if (!MatchMsgPatterns(rule, item.Message))
            continue;
        any = true;
        if (log)
            Note(QStringLiteral("Msg Pattern condition matched for rule name: %1!")
                     .arg(rule.AutoResponseName));
        matched(ruleIndex);
    }
    return any;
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
    RunActions(rule, 0, item, senderNumber, nullptr);
    return true;
}

void CAutoResponseManager::RunActions(const CRule &rule, size_t ruleIndex, SMS_RCV_ITEM &item,
                                      const QString &senderNumber, RulePass *pass)
{
    WalkActions(rule, true, [&](size_t entryIndex, CActionItem &action) {
        const CAction &entry = rule.Actions[entryIndex];
        const Slot slot{ruleIndex, entryIndex};
        if (pass) {
            if (const auto prepared = pass->prepared.find(slot); prepared != pass->prepared.end()) {
                action.ExecutePrepared(entry, item, senderNumber, *prepared->second);
                return;
            }
        }
        if (!action.WaitsOnPeer(entry, item, senderNumber)) {
            action.Execute(entry, item, senderNumber);
            return;
        }
        // Not waited for before the pass: the rule matched only through what an action before
        // it did to this SMS (a contact it registered), or the fetch thread is not running. It
        // waits here, and a retry of the write uses what it got.
        if (pass && pass->walked)
            Note(QStringLiteral("Rule %1: action %2 waits on the web while its SMS's rules run")
                     .arg(rule.AutoResponseName)
                     .arg(entry.ActionID));
        const auto prepared = action.Prepare(entry, item, senderNumber, m_stopFetches);
        if (pass) {
            pass->waitedInPass = true;
            pass->prepared[slot] = prepared;
        }
        action.ExecutePrepared(entry, item, senderNumber, *prepared);
    });
}

void CAutoResponseManager::WalkActions(
    const CRule &rule, bool log,
    const std::function<void(size_t, CActionItem &)> &step) const
{
    for (size_t entryIndex = 0; entryIndex < rule.Actions.size(); ++entryIndex) {
        const CAction &entry = rule.Actions[entryIndex];
        CActionItem *action = m_actionFactory.GetAction(entry.ActionID);
        if (!action) {
            // An inactive kind is left out on purpose; an active one without a class is a rule
            // that cannot do what it says.
            const auto kind = std::find_if(
                m_actionDetails.begin(), m_actionDetails.end(),
                [&](const CActionDetail &detail) { return detail.ActionID == entry.ActionID; });
            if (log && kind != m_actionDetails.end())
                CResourceHandler::GetInstance()->Log(
                    CDebugTool::Attention,
                    QStringLiteral("Rule \"%1\": action \"%2\" skipped: this program has no "
                                   "class for it")
                        .arg(rule.AutoResponseName, kind->ActionName));
            continue;
        }
        if (Skips(rule, *action)) {
            if (log)
                CResourceHandler::GetInstance()->Log(
                    CDebugTool::Attention,
                    QStringLiteral("Rule %1 is not for named senders: its action %2 is not run")
                        .arg(rule.AutoResponseName)
                        .arg(entry.ActionID));
            continue;
        }
        step(entryIndex, *action);
    }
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
