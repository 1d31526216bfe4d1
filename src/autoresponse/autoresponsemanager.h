#pragma once

#include "actiondetail.h"
#include "actionfactory.h"
#include "campaigninfo.h"
#include "campaignresult.h"
#include "core/resourcehandler.h"
#include "eim/mailbox.h"
#include "eim/queueitems.h"
#include "msgpatterndetail.h"
#include "msgpatternmanager.h"
#include "platform/httpcancel.h"
#include "platform/workerthread.h"
#include "repliesonhold.h"
#include "rule.h"
#include "rulesummary.h"

#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The auto-response engine: the rules and the kinds they use, the fixed replies of ARS.ini, and
// the rule loop that matches every received SMS against the rules and runs the actions of each
// rule that matches.
//
// Modem and agent threads post received SMS into the inbox; the loop thread takes the inbox every
// 50 ms and works through it. The loop matches each SMS against a copy of the rule list taken
// under the rule lock and runs the actions without holding it, so an action that waits for the
// global database lock never blocks a rule change holding that lock (and the reverse). A rule
// change still takes effect from the next SMS on, as the copy is taken per SMS. The rules of an
// SMS recorded with a mark run under the database lock, in one write transaction with the mark's
// removal, so the replies they queue and the removal are committed together.
//
// Nothing waits on the web inside that write: an SMS whose actions wait on a peer (a web page)
// goes to the fetch thread first, which runs those waits (CActionItem::Prepare) while the loop
// goes on with the SMS after it; once they are done the SMS comes back and its rules run in one
// short write. A stop cancels the waits at once and leaves such an SMS's mark for the next start.
//
// A reply to an SMS without a mark, whose rules are never run again, and the caller reply are put
// on hold when refused because this program may not send now; the loop sends them once it may.
class CAutoResponseManager
{
public:
    enum Result
    {
        ComponentFailed = 401,
        DatabaseFailed = 402,
        EventsFailed = 403
    };

    explicit CAutoResponseManager(CActionFactory::Maker makeAction = CActionFactory::CreateAction);
    virtual ~CAutoResponseManager(); // stops the loop when Stop was not called
    CAutoResponseManager(const CAutoResponseManager &) = delete;
    CAutoResponseManager &operator=(const CAutoResponseManager &) = delete;

    // Settings, rules and kinds, pattern and action objects, then the loop thread. 0, or the
    // first failing step's code (402 for the database, 403 when the thread cannot start).
    int Init();
    // Cancels the web requests in progress, stops the fetch and loop threads (joined: a pass in
    // progress finishes first), then cleans the pattern and action objects up.
    void Stop();
    // Between a successful Init and Stop: the rule loop runs. Any thread.
    bool IsRunning() const { return m_running; }

    // ARS.ini
    void LoadSettings();
    int GetEmptySMSActive() const { return m_emptySMSActive; }
    quint8 GetEmptySMSMsgType() const { return m_emptySMSMsgType; }
    QString GetEmptySMSMessage() const { return Text(m_emptySMSMessage); }
    int GetFitNoRulesActive() const { return m_fitNoRulesActive; }
    quint8 GetFitNoRulesMsgType() const { return m_fitNoRulesMsgType; }
    QString GetFitNoRulesMessage() const { return Text(m_fitNoRulesMessage); }
    int GetReplyCallerActive() const { return m_replyCallerActive; }
    quint8 GetReplyCallerMsgType() const { return m_replyCallerMsgType; }
    QString GetReplyCallerMessage() const { return Text(m_replyCallerMessage); }
    QString GetXScale() const { return Text(m_xScale); }
    QString GetYScale() const { return Text(m_yScale); }
    void SetEmptySMSActive(int value);
    void SetEmptySMSMsgType(quint8 value);
    void SetEmptySMSMessage(const QString &value);
    void SetFitNoRulesActive(int value);
    void SetFitNoRulesMsgType(quint8 value);
    void SetFitNoRulesMessage(const QString &value);
    void SetReplyCallerActive(int value);
    void SetReplyCallerMsgType(quint8 value);
    void SetReplyCallerMessage(const QString &value);
    void SetXScale(const QString &value);
    void SetYScale(const QString &value);

    // Received SMS, from any thread: a copy waits in the inbox, and the loop wakes for it.
    void PostReceivedSms(const SMS_RCV_ITEM &item);
    // The same for an SMS recorded with a mark in [RulesPending] (CRulesPending): it waits while
    // the interfaces are not started or this program may not send (its replies could not leave),
    // also when that begins while its rules run, and the mark goes once its rules have run. Init
    // posts the SMS whose marks a kill left.
    void PostRecordedSms(const SMS_RCV_ITEM &item, long mark);
    // One text to one number as a high-priority job (the caller reply of the modem decoders).
    // Runs on the caller's thread; dropped while the interfaces are not started, and put on hold
    // while this program may not send (the loop sends it once it may).
    void SendReply(const QString &number, const QString &message, int msgType) const;

    // One pass of the loop: take the inbox, then work through it. Loop thread only.
    void FetchReceivedSMS();
    void ProcessReceivedSMS();
    // The fixed replies and the rules that match one SMS, their actions run (an action that
    // waits on a peer waits here).
    void RunRules(SMS_RCV_ITEM &item);
    bool MatchSender(const CRule &rule, const QString &senderNumber) const;
    bool MatchMsgPatterns(const CRule &rule, const QString &text) const;
    bool ExecuteActions(const CRule &rule, SMS_RCV_ITEM &item, const QString &senderNumber);
    // The kind names of the rule's actions the loop skips (running a program or shutting down on
    // a rule that is not for named senders), in the rule's order. After Init.
    QStringList SkippedActionNames(const CRule &rule) const;
    // The start-up notice naming the active stored rules with such actions; empty when none.
    QString SkippedActionsNotice() const;

    // The rule store. Loads run during Init, before the loop; the rest from the rule editor.
    int LoadRules();
    int LoadPatternDetails();
    int LoadActionDetails();
    // 0 or 402; on 402 nothing changed, in memory or in the tables.
    int AddRule(CRule &rule);
    int UpdateRule(const CRule &rule);
    int DeleteRule(long autoResponseID);
    void GetRule(long autoResponseID, CRule &out) const;
    void GetRuleSummaries(std::vector<CRuleSummary> &out) const;
    void GetActionDetails(std::vector<CActionDetail> &out) const;
    void GetActionRequiredParam(long actionID, quint8 &requiredParam) const;
    void GetPatternDetail(long msgPatternID, QString &name, quint8 &requiredParam) const;
    static void ParseSenderList(QString &groupIDs, QString &contactIDs,
                                std::vector<CRecipient> &out);

    // Campaigns. Writes return 0 or 402; on 402 nothing changed, in memory or in the tables, and
    // an ID without a row changes nothing. Each writer writes its rows in one transaction first
    // and changes the list after; locks in this order: the database lock, then the campaign lock.
    // Fills the list and the highest IDs from the tables, creating them when missing; Init.
    int LoadCampaigns();
    // Gives info the next CampaignID (written back) and appends it to the list.
    int AddCampaign(CCampaignInfo &info);
    // Rewrites the campaign; it moves to the end of the list until the next start.
    int UpdateCampaign(const CCampaignInfo &info);
    // With all its votes.
    int DeleteCampaign(long campaignID);
    // Out untouched when there is none.
    void GetCampaign(long campaignID, CCampaignInfo &out) const;
    void GetCampaignList(std::vector<CCampaignInfo> &out) const;
    // The campaign's votes in the order they were added; out untouched on 402.
    int GetCampaignResults(long campaignID, std::vector<CCampaignResult> &out) const;
    int UpdateCampaignResults(const std::vector<long> &resultIDs, int validity);
    // One vote row under the next ResultID; the caller's object is not changed.
    int AddCampaignResult(const CCampaignResult &result);
    // Every vote of the number (case ignored) in the campaign.
    int DeleteVoterResults(long campaignID, const QString &voterNum);

private:
    void Store(std::atomic<int> &member, const char *section, const char *key, int value);
    void Store(std::atomic<quint8> &member, const char *section, const char *key, quint8 value);
    void Store(QString &member, const char *section, const char *key, const QString &value);
    QString Text(const QString &member) const;
    // Opens the main data source; on failure releases the given lock, then tells the user the
    // driver's text, and gives false.
    static bool OpenDatabase(CResourceHandler::DatabaseLock *databaseLock = nullptr);
    std::vector<CRule> RulesSnapshot() const;
    // The kinds' RequiredParam; 0 for a kind that is not listed.
    quint8 PatternParamCount(long msgPatternID) const;
    quint8 ActionParamCount(long actionID) const;
    bool WriteRuleRows(const CRule &rule) const;
    // Whether the loop skips this action object on the rule.
    static bool Skips(const CRule &rule, const CActionItem &action);

    vexa::platform::WorkerThread m_loop;
    std::atomic<bool> m_running{false};

    // Fixed replies and scales: written by the settings page, read by the loop and the modem
    // decoders; numbers are atomics and texts sit under a lock.
    std::atomic<int> m_emptySMSActive{0};
    std::atomic<quint8> m_emptySMSMsgType{0};
    std::atomic<int> m_fitNoRulesActive{0};
    std::atomic<quint8> m_fitNoRulesMsgType{0};
    std::atomic<int> m_replyCallerActive{0};
    std::atomic<quint8> m_replyCallerMsgType{0};
    mutable std::mutex m_textLock;
    QString m_emptySMSMessage;
    QString m_fitNoRulesMessage;
    QString m_replyCallerMessage;
    QString m_xScale;
    QString m_yScale;
    QString m_iniFileName;

    CActionFactory m_actionFactory;
    CMsgPatternManager m_patternManager;

    mutable std::mutex m_ruleLock; // the rule list and the highest ID
    std::vector<CRule> m_rules;    // in evaluation order
    long m_highestAutoResponseID = 0;
    // Filled before the loop starts and never changed after, so read without a lock.
    std::vector<CMsgPatternDetail> m_patternDetails;
    std::vector<CActionDetail> m_actionDetails;

    mutable std::mutex m_campaignLock; // the campaign list and the highest CampaignID
    std::vector<CCampaignInfo> m_campaigns;
    long m_highestCampaignID = 0;
    long m_highestResultID = 0; // under the database lock

    // An action entry of a rule pass: the rule's place in the pass's rules, the entry's in the rule.
    using Slot = std::pair<size_t, size_t>;
    // One SMS's pass over the rules: the rules as they stood when it began, the entries whose
    // actions wait on a peer, and what those waits got before the pass's write.
    struct RulePass
    {
        std::vector<CRule> rules;
        bool walked = false; // the entries that wait were looked for before the pass
        std::vector<Slot> waits;
        std::map<Slot, std::shared_ptr<const CActionItem::Prepared>> prepared;
        bool waitedInPass = false; // an action waited inside the pass (its write)
    };
    // A received SMS with its mark in [RulesPending] (0: none), and its pass once begun.
    struct Received
    {
        SMS_RCV_ITEM item;
        long mark = 0;
        std::shared_ptr<RulePass> pass;
    };
    // Loads the SMS whose rules a kill left unrun into the inbox.
    int LoadPendingRules();
    // The rules of one SMS; a marked one's in one write with the mark's removal. False when a
    // reply of a marked one was refused as this program may not send now: nothing of its rules
    // was written, and it waits for sending.
    bool RunReceived(Received &received);
    void RunRules(SMS_RCV_ITEM &item, RulePass &pass);
    void RunActions(const CRule &rule, size_t ruleIndex, SMS_RCV_ITEM &item,
                    const QString &senderNumber, RulePass *pass);
    // The rules the SMS matches, in order, each handed to `matched` when it is reached (so a rule
    // sees what the actions of the rules before it did); gives whether any matched. Logs the
    // matches when `log`.
    bool WalkRules(const SMS_RCV_ITEM &item, const QString &senderNumber,
                   const std::vector<CRule> &rules, bool log,
                   const std::function<void(size_t ruleIndex)> &matched) const;
    // The rule's entries that have an action to run, in order; logs the ones passed over.
    void WalkActions(const CRule &rule, bool log,
                     const std::function<void(size_t entryIndex, CActionItem &action)> &step) const;
    // The entries whose actions would wait on a peer for this SMS.
    std::vector<Slot> Waits(const SMS_RCV_ITEM &item, const std::vector<CRule> &rules) const;
    // The fetch thread's pass: the waits of each SMS handed to it, then the SMS back to the loop.
    void PrepareWaits();
    // An SMS whose waits a stop cut short: logged; a marked one runs at the next start.
    static void LeftByStop(const Received &received);

    // Replies to SMS without a mark and caller replies, refused while this program may not send;
    // the loop sends them once it may. Filled from any thread, so also by the const SendReply.
    mutable RepliesOnHold m_onHold{[this] { m_loop.Wake(); }};
    CMailBox<Received> m_inbox;
    std::vector<Received> m_workList; // loop thread only
    std::vector<Received> m_waiting;  // loop thread only: SMS waiting for the interfaces
    CMailBox<Received> m_fetchBox;    // SMS whose waits the fetch thread runs
    vexa::platform::HttpCancel m_stopFetches;
    vexa::platform::WorkerThread m_fetcher;
};
