#pragma once

#include "eim/jobs.h"

#include <QString>

// Sends one text to one number as a high-priority auto-response job: the manager's fixed replies
// and the actions that answer the sender. The text goes unchanged, an empty one included; the
// job is dropped silently while the external interface manager has not started. True when the job
// was handed over to the manager, which took it. Runs on the caller's thread and takes no lock of
// the auto-response manager.
bool SubmitReplyJob(const QString &number, const QString &message, int msgType,
                    const QString &senderID = QString());
