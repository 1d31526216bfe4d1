#pragma once

#include "eim/jobs.h"

#include <QString>
#include <vector>

// Counts, on the thread that keeps it and while it lives, the auto-response jobs refused because
// the external interface manager has not started or this program may not send now
// (CEIManager::NotStarted): the rule loop keeps one around the rules of a recorded SMS, whose
// actions report nothing, to learn that a reply was held back and the rules must run again once
// sending may go on. Counters nest: each sees the refusals made while it is the innermost.
class HeldReplies
{
public:
    HeldReplies();
    ~HeldReplies();
    HeldReplies(const HeldReplies &) = delete;
    HeldReplies &operator=(const HeldReplies &) = delete;

    bool Any() const { return m_count > 0; }

    // Called by the reply jobs when such a refusal happens; goes to the thread's innermost counter.
    static void Record();

private:
    int m_count = 0;
    HeldReplies *m_outer;
};

// Sends one text to one number as a high-priority auto-response job: the manager's fixed replies
// and the actions that answer the sender. The text goes unchanged, an empty one included. 0 when
// the external interface manager took the job; otherwise nothing is sent and the code says why:
// CEIManager::NotStarted before the manager has started or while this program may not send
// (counted in HeldReplies), CExtInterface::JobRefused (logged) for a number that is not a phone
// number (the "Incoming Call" of a voice call, a sender's name), else the manager's own code.
// Runs on the caller's thread and takes no lock of the auto-response manager.
int SubmitReplyJob(const QString &number, const QString &message, int msgType,
                   const QString &senderID = QString());

// Sends one text to groups and contacts as a high-priority auto-response job (the forwarding
// action): the header as for a reply, the job a recipient list. 0 when the external interface
// manager took the job; CEIManager::NotStarted (logged, and counted in HeldReplies) before it has
// started or while this program may not send, else its own code.
int SubmitRecipientJob(const QString &message, int msgType, const QString &senderID,
                       const std::vector<CRecipient> &recipients);
