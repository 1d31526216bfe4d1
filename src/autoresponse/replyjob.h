#pragma once

#include "eim/jobs.h"

#include <QString>

// The interface a reply of that message type leaves by: in agent mode types 0 to 2 go to the
// server link ("VexaAgent"), otherwise to the modems ("GSMTerminalManager"); types 3 and above
// go to the HTTP gateway ("HTTPSMS") in every mode.
QString ReplyInterfaceName(int mode, int msgType);

// Sends one text to one number as a high-priority auto-response job: the manager's fixed replies
// and the actions that answer the sender. The text goes unchanged, an empty one included; the
// job is dropped silently while the external interface manager has not started. True when the job
// was handed over to the manager, which took it. Runs on the caller's thread and takes no lock of
// the auto-response manager.
bool SubmitReplyJob(const QString &number, const QString &message, int msgType,
                    const QString &senderID = QString());
