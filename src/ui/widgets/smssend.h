#pragma once

#include "addressbook/recipient.h"
#include "eim/jobs.h"

#include <QString>
#include <list>
#include <optional>

class CExtEdit;
class QComboBox;
class QLabel;
class QWidget;

// What every window that sends an SMS by hand shares: its message-type and priority lists, the
// checks before sending, the job header and the submission, and the message when a job was not
// taken.
namespace vexa::ui {

// The message types (HTTP types only with the gateway) with General.ini [HTTPSMS] DefaultDevice
// selected (nothing when the list lacks it), and the priorities "Normal" (selected) and
// "High Priority", both fitted to their entries.
void FillSendChoices(QComboBox *messageType, QComboBox *priority);

struct MessageBoxText
{
    QString text;
    QString caption;
};

// The first check that fails, in this order: no message, no recipients (the window's own words),
// no message type, no priority; nothing when all pass.
std::optional<MessageBoxText> CheckSend(const QString &message, bool haveRecipients,
                                        const MessageBoxText &noRecipients, int messageType,
                                        int priority);

// The header of a job the user sends (origin 7): the interface the message type leaves by in this
// operating mode, submitted now.
JOB_HEADER UserJobHeader(int jobType, int messageType, int ignoreSubscription,
                         const QString &senderID);

// Hands the job to the external interface manager. 0 when an interface took it; 224 while the
// interfaces are not running, 222 when no interface has the header's name, else the interface's
// own refusal.
int SubmitUserJob(const JOB_HEADER &header, const JOB_BODY &body);

// How many SMS each recipient receives for the text under the message type and the modems'
// concatenation setting as it stands now.
int SmsCount(const QString &text, int messageType);

// Makes the message box's counter say how many SMS the text takes under the chosen message type,
// and count again when the type changes (once the counter shows anything).
void CountSmsByMessageType(CExtEdit *message, QComboBox *messageType, QLabel *counter);

// The numbers typed into a send window, in order, each in the one form the send, the subscription
// check and the contact lookup take under the address book's DefaultAreaCode and IncludeAreaCode
// (vexa::addressbook::TypedNumber: "070-333 44 55" becomes "+46703334455" on a Swedish address
// book, "1234" stays); a piece that holds nothing but blanks and separators is dropped.
QStringList TypedRecipientNumbers(const QStringList &typed);

// The mobile numbers the contacts and groups stand for, each once, whatever their subscription.
QStringList RecipientNumbers(const std::vector<CRecipient> &recipients);
QStringList RecipientNumbers(const std::list<CRecipient> &recipients);

// The mobile numbers of every contact of the address book.
QStringList EveryoneNumbers();

// Of the numbers, those of contacts whose SMS subscription is off (the send loop skips them unless
// the job ignores subscriptions), named as the address book names them, in order.
QStringList NotSubscribedNames(const QStringList &numbers);

// Says, before a job goes, how many of its numbers will be left out as not subscribed (naming
// them when few) and where a subscription is set: true when the job should go (nobody left out,
// subscriptions ignored, or the user chose to send to the others); false, after saying why, when
// no one would receive it (no numbers at all, or none subscribed) or the user declined.
bool ConfirmSubscribedRecipients(QWidget *parent, const QStringList &numbers,
                                 bool ignoreSubscription);

// What a schedule, event or appointment sends later: the words for the notice when it is stored,
// and the option of the settings page "SMS Subscription" that makes its sends ignore
// subscriptions.
struct LaterSend
{
    QString whenSent; // "When the schedule is sent"
    QString store;    // "Store the schedule all the same?"
    QString ignoreOption;
};
extern const LaterSend ScheduleSend;
extern const LaterSend EventSend;
extern const LaterSend ReminderSend;

// The same check when a schedule, event or appointment is stored to send later: nothing is said
// when nobody would be left out or its sends ignore subscriptions; otherwise the user is told who
// will be left out and where that is set, and chooses to store it all the same (true) or to keep
// the form (false). Subscriptions may change before the time, so storing is never refused.
bool ConfirmStoredRecipients(QWidget *parent, const QStringList &numbers, bool ignoreSubscription,
                             const LaterSend &send);

// Tells the user that the job for that interface was not sent, and why (exclamation icon).
void ShowSendFailure(QWidget *parent, int code, const QString &interfaceName);

} // namespace vexa::ui
