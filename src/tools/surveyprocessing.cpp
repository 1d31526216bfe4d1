// The survey engine's background work: reading the call log in the survey windows, sampling and
// marking calls, dropping recently surveyed callers, sending the due SMS and logging them.
#include "addressbook/baseaddrbkmanager.h"
#include "calllogset.h"
#include "ccsurveylogset.h"
#include "ccsurveypendingset.h"
#include "ccsurveyset.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "platform/clock.h"
#include "surveymanager.h"
#include "surveyrules.h"
#include "toolsoperation.h"
#include "toolstexts.h"

#include <QHash>
#include <algorithm>

namespace {

void Log(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note, text);
}

} // namespace

void CSurveyManager::ProcessSurveys()
{
    std::vector<CCCSurveyInfo> surveys;
    GetSurveyList(surveys);
    for (const CCCSurveyInfo &survey : surveys)
        ProcessSurvey(survey);
}

void CSurveyManager::ProcessSurvey(const CCCSurveyInfo &survey)
{
    const QDateTime now = vexa::platform::Clock::Now();
    const survey::RetrievalPlan plan = survey::PlanRetrieval(survey, now);
    if (plan.window == 0)
        return;
    CCallLogCriteria criteria;
    BuildCriteria(criteria, survey, plan.window, now);
    // A day counts as read only when the call log was read: after a failed read the next pass
    // tries the day again.
    if (RetrieveCallLog(criteria) == Ok && plan.markDay)
        UpdateLastRetrieveDate(survey.CCSurveyID);
}

void CSurveyManager::BuildCriteria(CCallLogCriteria &criteria, const CCCSurveyInfo &survey,
                                   int window, const QDateTime &now)
{
    const QDate today = now.date();
    criteria.CCSurveyID = survey.CCSurveyID;
    criteria.CallDuration = survey.CallDuration;
    criteria.SampleSize = survey.SampleSize;
    criteria.SentOutMode = survey.SentOutMode;
    criteria.Message = survey.CCSurveyMsg;
    criteria.Window = window;
    criteria.SendOutTime = survey.SentOutMode == CCCSurveyInfo::AfterSelectedTiming
                               ? survey::AtHourMinute(today, survey.SendOutTime)
                               : survey::AtHourMinute(today, now);
    criteria.AgentFilter = !survey.AgentID.isEmpty();
    criteria.AgentIDs = criteria.AgentFilter ? survey::CutAtCommas(survey.AgentID) : QStringList();
    criteria.SplitFilter = !survey.SplitID.isEmpty();
    criteria.SplitIDs = criteria.SplitFilter ? survey::CutAtCommas(survey.SplitID) : QStringList();
    criteria.WindowStart = survey::AtHourMinute(today, survey.TimeFrom[window - 1]);
    criteria.WindowEnd = survey::AtHourMinute(today, survey.TimeTo[window - 1]);
}

int CSurveyManager::RetrieveCallLog(const CCallLogCriteria &criteria)
{
    if (!OpenCallLog())
        return DatabaseError;

    const bool immediately = criteria.SentOutMode == CCCSurveyInfo::Immediately;
    const auto sameCounter = [&](const CSurveySampleSize &counter) {
        return counter.CCSurveyID == criteria.CCSurveyID && counter.Window == criteria.Window;
    };
    qint32 quota = criteria.SampleSize;
    bool counted = false;
    if (immediately) {
        std::lock_guard lock(m_counterLock);
        const auto found = std::find_if(m_counters.begin(), m_counters.end(), sameCounter);
        if (found != m_counters.end()) {
            quota = found->Remaining;
            counted = true;
        }
    }

    // Only calls that can pass are read: unmarked, inside the window, long enough.
    std::vector<CCallLogRow> calls;
    if (quota > 0) {
        const auto read = CCallLogSet::SelectUnmarked(
            criteria.WindowStart, criteria.WindowEnd, criteria.CallDuration,
            [&](CCallLogRow &&row) { calls.push_back(std::move(row)); });
        if (!read) {
            Log(QStringLiteral("CallLog recordset error: %1").arg(read.error));
            return DatabaseError;
        }
    }
    if (immediately && !counted) {
        std::lock_guard lock(m_counterLock);
        m_counters.push_back({criteria.CCSurveyID, criteria.Window, quota, criteria.WindowEnd});
    }

    int result = Ok;
    qint32 count = 0;
    for (const CCallLogRow &call : calls) {
        if (count >= quota)
            break;
        if (!survey::IsMobileCaller(call.CallerDN)
            || !survey::PassesFilter(criteria.AgentFilter, criteria.AgentIDs, call.AgentID)
            || !survey::PassesFilter(criteria.SplitFilter, criteria.SplitIDs, call.Split))
            continue; // looked at again by later passes
        // Marked before it is queued: a call whose mark did not take would be picked again at
        // every pass, and its caller surveyed every time.
        bool marked = false;
        const auto mark = CCallLogSet::Mark(call, marked);
        if (!mark) {
            Log(QStringLiteral("CallLog recordset error: %1").arg(mark.error));
            result = DatabaseError;
            break;
        }
        if (!marked)
            continue; // taken by another program meanwhile
        ++count;
        CSurveyLog item;
        item.CCSurveyID = criteria.CCSurveyID;
        item.UCID = call.UCID;
        item.MobileNum = call.CallerDN;
        item.RecDate = call.RecDate;
        item.SendOutDate = criteria.SendOutTime;
        item.Message = criteria.Message;
        item.AgentID = call.AgentID;
        item.Split = call.Split;
        // Kept in the table as well: the call is marked taken, so an SMS held only in memory
        // would be lost with the program.
        {
            CToolsOperation op(DatabaseError, CToolsOperation::Writes);
            if (op.Finish(CCCSurveyPendingSet::Insert(op, item)) != Ok)
                result = DatabaseError;
        }
        {
            std::lock_guard lock(m_pendingLock);
            m_pending.push_back(std::move(item));
        }
        Log(QStringLiteral("Record retrieved - Mobile: %1, RecDate: %2, Agent: %3, Split: %4, "
                           "Duration: %5")
                .arg(call.CallerDN,
                     vexa::tools::EnglishDate(call.RecDate,
                                              QStringLiteral("MMMM dd, yyyy HH:mm:ss")),
                     call.AgentID, call.Split)
                .arg(call.Duration));
    }

    if (immediately) {
        std::lock_guard lock(m_counterLock);
        const auto found = std::find_if(m_counters.begin(), m_counters.end(), sameCounter);
        if (found != m_counters.end())
            found->Remaining = std::max<qint32>(quota - count, 0);
    }
    return result;
}

void CSurveyManager::PurgeSampleCounters()
{
    const QDateTime now = vexa::platform::Clock::Now();
    std::lock_guard lock(m_counterLock);
    m_counters.erase(
        std::remove_if(m_counters.begin(), m_counters.end(),
                       [&](const CSurveySampleSize &counter) { return counter.Expiry < now; }),
        m_counters.end());
}

int CSurveyManager::UpdateLastRetrieveDate(qint32 surveyID)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    const QDateTime now = vexa::platform::Clock::Now();
    if (op.Finish(CCCSurveySet::SetLastRetrieveDateFirst(op, surveyID, now)) != Ok)
        return DatabaseError;
    std::lock_guard lock(m_listLock);
    for (CCCSurveyInfo &survey : m_surveys)
        if (survey.CCSurveyID == surveyID) {
            survey.LastRetrieveDate = now;
            break;
        }
    return Ok;
}

int CSurveyManager::RemoveDuplicates()
{
    const QDateTime now = vexa::platform::Clock::Now();
    const int limit = m_dupLimit;
    // Every row young enough to count is among those sent after this moment; the exact age is
    // judged below.
    const QDateTime oldest = now.addDays(-std::max(limit, 0) - 1);
    // Numbers are the same as the address book finds them (the same last digits, so "+6591234567"
    // and "91234567" are one caller). Two such numbers always share their last eight characters,
    // or are equal when shorter: the recent numbers are kept in buckets by that key.
    const auto key = [](const QString &mobile) {
        return (mobile.size() > 7 ? mobile.right(8) : mobile).toCaseFolded();
    };
    QHash<QString, QStringList> recent;
    {
        CToolsOperation op(DatabaseError, CToolsOperation::Reads);
        const bool read = CCCSurveyLogSet::ReadSentAfter(
            op, oldest, [&](const QString &mobile, const QDateTime &sentAt) {
                if (survey::AgeInDays(sentAt, now) < limit)
                    recent[key(mobile)] << mobile;
            });
        if (op.Finish(read) != Ok)
            return DatabaseError;
    }
    const auto duplicate = [&](const CSurveyLog &item) {
        const QStringList same = recent.value(key(item.MobileNum));
        return std::any_of(same.begin(), same.end(), [&](const QString &mobile) {
            return CBaseAddrBkManager::IsSameMobile(mobile, item.MobileNum);
        });
    };
    // The database lock before the pending lock, as everywhere: the table is written under both.
    auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
    std::lock_guard lock(m_pendingLock);
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    bool deleted = true;
    for (const CSurveyLog &item : m_pending)
        if (duplicate(item))
            deleted = deleted && CCCSurveyPendingSet::Delete(op, item.PendingID);
    if (op.Finish(deleted) != Ok)
        return DatabaseError;
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), duplicate), m_pending.end());
    return Ok;
}

void CSurveyManager::SendPending()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    const QDateTime now = vexa::platform::Clock::Now();
    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), NormalTextViaModem);
    header.SubmitTime = now;
    header.JobType = SMSJobType;
    header.IgnoreDNC = 0;
    header.Origin = SurveyOrigin;
    SMS_JOB body;
    body.DCS = NormalTextViaModem;
    body.Priority = HighPriority;

    {
        // The database lock before the pending lock, as everywhere: the table is written under
        // both.
        auto databaseLock = handler->LockDatabase();
        std::lock_guard lock(m_pendingLock);
        CEIManager *manager = handler->GetEIManager();
        if (!manager || !manager->IsStarted())
            return; // everything stays pending until the SMS can go
        const auto due = [&](const CSurveyLog &item) { return now > item.SendOutDate; };
        // Due items go in runs of one survey, each run one job with the survey's text; an item
        // that is not due yet stays and does not end a run. A run handed over leaves the list.
        std::vector<bool> handed(m_pending.size(), false);
        std::vector<size_t> run;
        bool mayNotSend = false;
        const auto submitRun = [&] {
            if (run.empty() || mayNotSend) {
                run.clear();
                return;
            }
            const CSurveyLog &first = m_pending[run.front()];
            body.Message = first.Message;
            body.Numbers.clear();
            // The exchange writes callers the national way; they are sent to as the address book
            // writes numbers, so the subscription check finds the caller's contact.
            const CBaseAddrBkManager *book = handler->GetAddressBookManager();
            for (const size_t index : run) {
                const QString &mobile = m_pending[index].MobileNum;
                body.Numbers << (book ? book->MobileWithAreaCode(mobile) : mobile);
            }
            // The SMS leave the pending table and get their log rows in the transaction that
            // hands their job over: a refused job or a failed write leaves them pending in the
            // table, tried again after the next start.
            CToolsOperation op(DatabaseError, CToolsOperation::Writes);
            const int code = op.IsOpen() ? manager->SubmitJob(header, body) : 0;
            if (code == CEIManager::NotStarted) {
                // This program may not send now: these SMS and the runs after them stay pending,
                // in their order, for the next pass that may send.
                Log(QStringLiteral("Survey SMS of survey %1 not sent now: this program may not "
                                   "send; they go once it may")
                        .arg(first.CCSurveyID));
                mayNotSend = true;
                run.clear();
                return;
            }
            bool recorded = code == 0;
            for (const size_t index : run)
                recorded = recorded && CCCSurveyPendingSet::Delete(op, m_pending[index].PendingID)
                           && CCCSurveyLogSet::Insert(op, m_pending[index], now);
            const int finished = op.Finish(recorded);
            if (code != 0) {
                Log(QStringLiteral("Survey SMS of survey %1 not sent (code %2)")
                        .arg(first.CCSurveyID)
                        .arg(code));
            } else if (finished == Ok) {
                for (const QString &number : std::as_const(body.Numbers))
                    Log(QStringLiteral("Sending to: %1, Msg: %2").arg(number, body.Message));
            }
            for (const size_t index : run)
                handed[index] = true;
            run.clear();
        };
        for (size_t index = 0; index < m_pending.size(); ++index) {
            const CSurveyLog &item = m_pending[index];
            if (!due(item))
                continue;
            if (!run.empty() && m_pending[run.front()].CCSurveyID != item.CCSurveyID)
                submitRun();
            run.push_back(index);
        }
        submitRun();
        std::vector<CSurveyLog> rest;
        for (size_t index = 0; index < m_pending.size(); ++index)
            if (!handed[index])
                rest.push_back(std::move(m_pending[index]));
        m_pending = std::move(rest);
    }
}

int CSurveyManager::WriteSurveyLog(const std::vector<CSurveyLog> &sent)
{
    const QDateTime now = vexa::platform::Clock::Now();
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    bool ok = true;
    for (const CSurveyLog &item : sent)
        ok = ok && CCCSurveyLogSet::Insert(op, item, now);
    return op.Finish(ok);
}

std::vector<CSurveyLog> CSurveyManager::GetPendingList() const
{
    std::lock_guard lock(m_pendingLock);
    return m_pending;
}

std::vector<CSurveySampleSize> CSurveyManager::GetSampleCounters() const
{
    std::lock_guard lock(m_counterLock);
    return m_counters;
}
