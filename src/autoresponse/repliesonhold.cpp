/*
 * Keeps refused auto-response jobs in a deque under m_lock and later sends them or lets them go. A
 * Scope on the refusing thread routes a refusal into Hold only when this program may not send.
 * Send resubmits the jobs in order and puts back those refused again. LetGo empties the queue and
 * logs each job it drops.
 */
#include "repliesonhold.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/recipientnumbers.h"
#include "platform/clock.h"

namespace {

QString Text(const JOB_BODY &body)
{
    if (const auto *sms = std::get_if<SMS_JOB>(&body))
        return sms->Message;
    if (const auto *recipients = std::get_if<RECIPIENT_JOB>(&body))
        return recipients->Message;
    return {};
}

void Log(int level, const QString &text)
{
    CResourceHandler::GetInstance()->Log(level, text);
}

} // namespace

RepliesOnHold::RepliesOnHold(std::function<void()> onHeld) : m_onHeld(std::move(onHeld)) {}

// Returns false for a refusal that came before the manager started, so that job is not kept and
// stays not sent.
bool RepliesOnHold::Scope::Take(const ReplyJob &job, bool mayNotSend)
{
    if (!mayNotSend)
        return false;
    m_onHold.Hold(job);
    return true;
}

void RepliesOnHold::Hold(const ReplyJob &job)
{
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(job);
    }
    Log(CDebugTool::Note, QStringLiteral("%1 held until this program may send: \"%2\"")
                              .arg(job.what, Text(job.body)));
    // Called after the lock is released, so the callback can call Empty without blocking on
    // m_lock.
    if (m_onHeld)
        m_onHeld();
}

bool RepliesOnHold::Empty() const
{
    std::lock_guard lock(m_lock);
    return m_jobs.empty();
}

void RepliesOnHold::Send()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CEIManager *manager = handler->GetEIManager();
    if (Empty() || !manager || !handler->IsEIManagerStarted())
        return;
    std::deque<ReplyJob> jobs;
    {
        std::lock_guard lock(m_lock);
        // Takes every job out, so the submitting runs without the lock while other threads can
        // still hold new jobs.
        jobs.swap(m_jobs);
    }
    while (!jobs.empty()) {
        ReplyJob &job = jobs.front();
        // The submit time is set anew, replacing the time of the refusal.
        job.header.SubmitTime = vexa::platform::Clock::Now();
        const int code = manager->SubmitJob(job.header, job.body);
        if (code == CEIManager::NotStarted)
            break; // the permit lapsed again meanwhile
        if (code == 0)
            Log(CDebugTool::Note,
                QStringLiteral("%1, held while this program could not send, goes now")
                    .arg(job.what));
        // Only NotStarted stops the loop. For jobs A, B, C and D answering 0, JobRefused and
        // NotStarted, A is sent, B is dropped, and C and D are put back.
        jobs.pop_front();
    }
    // Put back ahead of any held meanwhile, so they still go in the order refused.
    std::lock_guard lock(m_lock);
    // With C and D put back while E was held meanwhile, the queue becomes C, D, E.
    m_jobs.insert(m_jobs.begin(), std::make_move_iterator(jobs.begin()),
                  std::make_move_iterator(jobs.end()));
}

void RepliesOnHold::LetGo()
{
    std::deque<ReplyJob> jobs;
    {
        std::lock_guard lock(m_lock);
        jobs.swap(m_jobs);
    }
    for (const ReplyJob &job : jobs) {
        QString what = job.what;
        // A recipient job's what gives only a count of recipients, so their numbers are added to
        // the log line.
        if (const auto *recipients = std::get_if<RECIPIENT_JOB>(&job.body))
            what += QStringLiteral(" (%1)").arg(
                RecipientJobNumbers(recipients->Recipients).join(QStringLiteral(", ")));
        Log(CDebugTool::Attention,
            QStringLiteral("%1 not sent: the program stopped before it could send it: \"%2\"")
                .arg(what, Text(job.body)));
    }
}
