#pragma once

#include "eim/jobs.h"

#include <QString>
#include <vector>

// One auto-response job as it was handed to the external interface manager, with what names it
// in the log ("Reply to +6591234567").
struct ReplyJob
{
    JOB_HEADER header;
    JOB_BODY body;
    QString what;
};

// Takes, on the thread that keeps it and while it lives, the auto-response jobs refused because
// the external interface manager has not started or this program may not send now
// (CEIManager::NotStarted). Scopes nest: the innermost one alive takes each refusal; without one,
// a refused job is only logged.
class RefusedReplies
{
public:
    RefusedReplies(const RefusedReplies &) = delete;
    RefusedReplies &operator=(const RefusedReplies &) = delete;

    // Called by the reply jobs on such a refusal (mayNotSend: the manager runs, but this program
    // may not send now). True when the thread's innermost scope kept the job to send it later.
    static bool Record(const ReplyJob &job, bool mayNotSend);

protected:
    RefusedReplies();
    virtual ~RefusedReplies();
    // True when the job is kept to go later.
    virtual bool Take(const ReplyJob &job, bool mayNotSend) = 0;

private:
    RefusedReplies *m_outer;
};

// Counts the refusals: the rule loop keeps one around the rules of a recorded SMS, whose actions
// report nothing, to learn that a reply was held back and the rules must run again once sending
// may go on.
class HeldReplies : public RefusedReplies
{
public:
    HeldReplies() = default;
    bool Any() const { return m_count > 0; }

protected:
    bool Take(const ReplyJob &, bool) override
    {
        ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// Sends one text to one number as a high-priority auto-response job: the manager's fixed replies
// and the actions that answer the sender. The text goes unchanged, an empty one included. 0 when
// the external interface manager took the job, or when a job it refused as this program may not
// send now was kept to go once it may (RepliesOnHold); otherwise nothing is sent and the code
// says why: CEIManager::NotStarted before the manager has started or while this program may not
// send (handed to the thread's RefusedReplies), CExtInterface::JobRefused (logged) for a number
// that is not a phone number (the "Incoming Call" of a voice call, a sender's name), else the
// manager's own code. Runs on the caller's thread and takes no lock of the auto-response manager.
int SubmitReplyJob(const QString &number, const QString &message, int msgType,
                   const QString &senderID = QString());

// Sends one text to groups and contacts as a high-priority auto-response job (the forwarding
// action): the header as for a reply, the job a recipient list. 0 when the external interface
// manager took the job or it was kept as above; CEIManager::NotStarted (logged, and handed to the
// thread's RefusedReplies) before it has started or while this program may not send, else its own
// code.
int SubmitRecipientJob(const QString &message, int msgType, const QString &senderID,
                       const std::vector<CRecipient> &recipients);
