#pragma once

#include "eim/jobs.h"

#include <QString>
#include <vector>

// Sends one text to one number as a high-priority auto-response job: the manager's fixed replies
// and the actions that answer the sender. The text goes unchanged, an empty one included. 0 when
// the external interface manager took the job; otherwise nothing is sent and the code says why:
// CEIManager::NotStarted before the manager has started, CExtInterface::JobRefused (logged) for
// a number that is not a phone number (the "Incoming Call" of a voice call, a sender's name),
// else the manager's own code. Runs on the caller's thread and takes no lock of the
// auto-response manager.
int SubmitReplyJob(const QString &number, const QString &message, int msgType,
                   const QString &senderID = QString());

// Sends one text to groups and contacts as a high-priority auto-response job (the forwarding
// action): the header as for a reply, the job a recipient list. 0 when the external interface
// manager took the job; CEIManager::NotStarted (logged) before it has started, else its own code.
int SubmitRecipientJob(const QString &message, int msgType, const QString &senderID,
                       const std::vector<CRecipient> &recipients);
