#pragma once

#include "ui/widgets/smssend.h"

#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QWidget;

// One SMS to a list of numbers from the winner and send-to-all windows: their message-type and
// priority lists, the checks before sending, and the job.
namespace vexa::ui::votes {

// The message-type and priority lists, the checks before sending (no numbers in the window's own
// words) and their message box text are those of every window that sends by hand.
using vexa::ui::CheckSend;
using vexa::ui::FillSendChoices;
using vexa::ui::MessageBoxText;

// One SMS_JOB of the numbers, from the user (origin 7), to the interface the message type goes
// by in this operating mode. 0, or the code of the failure: 224 when the interfaces are not
// running, 222 when none has that name, else the interface's own refusal.
int SubmitSms(const QString &message, int messageType, int priority, int ignoreSubscription,
              const QStringList &numbers);

// Tells the user that the message was not sent, and why.
void ShowSendFailure(QWidget *parent, int code, int messageType);

} // namespace vexa::ui::votes
