#pragma once

#include "replyjob.h"

#include <deque>
#include <functional>
#include <mutex>

// Auto-response jobs refused because this program may not send now (its sending permit lapsed),
// kept in memory in the order refused until it may: the replies to an SMS received without a
// mark, whose rules are not run again, and the caller reply to a voice call. A job refused before
// the external interface manager has started is not kept. A kept job counts as taken for its
// sender; one the program stops holding is logged with its numbers and text.
class RepliesOnHold
{
public:
    // onHeld runs on the refusing thread after each job is put on hold (to wake the sender).
    explicit RepliesOnHold(std::function<void()> onHeld = {});
    RepliesOnHold(const RepliesOnHold &) = delete;
    RepliesOnHold &operator=(const RepliesOnHold &) = delete;

    // While one lives, the refusals of its thread go on hold here, unless an inner scope takes
    // them.
    class Scope : public RefusedReplies
    {
    public:
        explicit Scope(RepliesOnHold &onHold) : m_onHold(onHold) {}

    protected:
        bool Take(const ReplyJob &job, bool mayNotSend) override;

    private:
        RepliesOnHold &m_onHold;
    };

    bool Empty() const;
    // Once this program may send, hands the jobs on hold to the external interface manager in
    // order, each submitted now. One refused again as this program may not send stays on hold
    // with those after it; one refused for another reason is the manager's to log, as any
    // refused job. One thread at a time.
    void Send();
    // The program stops: each job still on hold is logged with its numbers and text, and let go.
    void LetGo();

private:
    void Hold(const ReplyJob &job);

    mutable std::mutex m_lock;
    std::deque<ReplyJob> m_jobs;
    std::function<void()> m_onHeld;
};
