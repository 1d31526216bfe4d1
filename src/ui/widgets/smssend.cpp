/*
 * Holds helpers shared by the pages that send SMS. They fill the message type and priority boxes,
 * check a send before it is made, build a job header, and hand the job to the message interface
 * manager. They also count SMS parts and turn typed numbers and address-book recipients into
 * mobile numbers. The confirm functions ask the user about recipients not subscribed to SMS and
 * return false when nothing should go ahead. ShowSendFailure explains the codes that SubmitUserJob
 * returns, including the CEIManager::NotStarted it produces itself.
 */
#include "smssend.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbook/notsubscribed.h"
#include "addressbook/numberform.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "extedit.h"
#include "messagetypes.h"
#include "modem/jobtextparts.h"
#include "platform/clock.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

namespace vexa::ui {

void FillSendChoices(QComboBox *messageType, QComboBox *priority)
{
    FillMessageTypes(messageType);
    // Preselects the default device from the resource handler.
    SelectMessageType(messageType, CResourceHandler::GetInstance()->GetHTTPSMSDefaultDevice());
    priority->clear();
    // Index 0 is Normal and index 1 is High Priority.
    priority->addItems({QStringLiteral("Normal"), QStringLiteral("High Priority")});
    FitToEntries(priority);
    priority->setCurrentIndex(0);
}

// Checks run in a fixed order and the first failure is returned. nullopt means the send may go
// ahead. A negative index is a combo box with nothing current.
std::optional<MessageBoxText> CheckSend(const QString &message, bool haveRecipients,
                                        const MessageBoxText &noRecipients, int messageType,
                                        int priority)
{
    if (message.isEmpty())
        return MessageBoxText{QStringLiteral("Please enter your message in the edit box provided"),
                              QStringLiteral("No Message")};
    // The caller supplies its own wording for a missing recipient.
    if (!haveRecipients)
        return noRecipients;
    if (messageType < 0)
        return MessageBoxText{QStringLiteral("Please select a valid message type!"),
                              QStringLiteral("No valid message type")};
    if (priority < 0)
        return MessageBoxText{QStringLiteral("Please select a valid priority level!"),
                              QStringLiteral("No valid priority level")};
    return std::nullopt;
}

JOB_HEADER UserJobHeader(int jobType, int messageType, int ignoreSubscription,
                         const QString &senderID)
{
    JOB_HEADER header;
    // The interface is chosen from the program's mode together with the message type.
    header.InterfaceName
        = RouteInterfaceName(CResourceHandler::GetInstance()->GetMode(), messageType);
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = jobType;
    // Any nonzero flag is stored as 1.
    header.IgnoreDNC = ignoreSubscription ? 1 : 0;
    header.Origin = UserOrigin;
    header.SenderID = senderID;
    return header;
}

int SubmitUserJob(const JOB_HEADER &header, const JOB_BODY &body)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CEIManager *manager = handler->GetEIManager();
    // Without a running manager, nothing is submitted.
    if (!manager || !handler->IsEIManagerStarted())
        return CEIManager::NotStarted;
    // Returns the manager's result code.
    return manager->SubmitJob(header, body);
}

// Example: UnicodeTextViaHTTP is counted as UnicodeTextViaModem, and index -1 (nothing selected)
// as normal text. Concatenation counts only when a manager exists and supports it.
int SmsCount(const QString &text, int messageType)
{
    // The gateway's types count as the modem types of the same coding.
    const int coding = messageType == UnicodeTextViaHTTP                     ? UnicodeTextViaModem
                       : messageType == NormalTextViaHTTP || messageType < 0 ? NormalTextViaModem
                                                                             : messageType;
    const CEIManager *manager = CResourceHandler::GetInstance()->GetEIManager();
    return vexa::modem::SmsCount(text, coding, manager && manager->GetSupportConcat() != 0);
}

void CountSmsByMessageType(CExtEdit *message, QComboBox *messageType, QLabel *counter)
{
    // Runs after the box's own count (connected when the box was made), which it completes.
    const auto count = [message, messageType, counter] {
        if (counter->text().isEmpty())
            return; // blank until the message first changes
        const QString text = message->toPlainText();
        counter->setText(QStringLiteral("[%1 characters, %2 SMS]")
                             .arg(text.size())
                             .arg(SmsCount(text, messageType->currentIndex())));
    };
    // The counter is the context object, so the count stops when the counter is destroyed.
    QObject::connect(message, &QPlainTextEdit::textChanged, counter, count);
    // A new message type can change the coding, and with it the count.
    QObject::connect(messageType, &QComboBox::currentIndexChanged, counter, count);
}

QStringList TypedRecipientNumbers(const QStringList &typed)
{
    const CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    // Without an address book, no area code is applied.
    const QString areaCode = book ? book->GetDefaultAreaCode() : QString();
    const bool includeAreaCode = book && book->GetIncludeAreaCode() != 0;
    QStringList numbers;
    for (const QString &piece : typed) {
        const QString number = vexa::addressbook::TypedNumber(piece, areaCode, includeAreaCode);
        // A piece that gives no number is dropped silently.
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

QStringList RecipientNumbers(const std::vector<CRecipient> &recipients)
{
    CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    if (!book || recipients.empty()) // no recipients would stand for the whole book
        return {};
    std::vector<QString> mobiles;
    book->GetRecipientMobiles(mobiles, recipients, false);
    return QStringList(mobiles.begin(), mobiles.end());
}

QStringList RecipientNumbers(const std::list<CRecipient> &recipients)
{
    // Copied into a vector so the list takes the same path.
    return RecipientNumbers(std::vector<CRecipient>(recipients.begin(), recipients.end()));
}

QStringList EveryoneNumbers()
{
    CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    if (!book)
        return {};
    std::vector<QString> mobiles;
    book->GetRecipientMobiles(mobiles, {}, false); // no recipients: the whole book
    return QStringList(mobiles.begin(), mobiles.end());
}

QStringList NotSubscribedNames(const QStringList &numbers)
{
    CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    QStringList names;
    if (!book)
        return names;
    // Only the names are kept.
    for (const auto &left : vexa::addressbook::NotSubscribed(*book, numbers))
        names << left.name;
    return names;
}

namespace {

// Example: six recipients left out gives no names at all in the messages.
constexpr int NamedAtMost = 5;

// ": Ann, Bob" when few are left out, else nothing.
QString Named(const QStringList &left)
{
    return left.size() <= NamedAtMost ? QStringLiteral(": ") + left.join(QStringLiteral(", "))
                                      : QString();
}

// Where a contact's subscription is set, and what decides one never set (an imported contact's).
QString WhereSubscriptionIsSet()
{
    return QStringLiteral("A contact's subscription is its \"SMS Subscription\" field on the "
                          "Address Book page; where that is not set, \"Default SMS Subscription\" "
                          "under Tools > Configuration Settings > Basic > Address Book decides.");
}

} // namespace

// Each value gives the wording that ConfirmStoredRecipients uses for one kind of stored send.
const LaterSend ScheduleSend{QStringLiteral("When the schedule is sent"),
                             QStringLiteral("Store the schedule all the same?"),
                             QStringLiteral("Scheduler Page")};
const LaterSend EventSend{QStringLiteral("When the event is sent"),
                          QStringLiteral("Store the event all the same?"),
                          QStringLiteral("Event Manager Page")};
const LaterSend ReminderSend{QStringLiteral("When the reminders are sent"),
                             QStringLiteral("Store the appointment all the same?"),
                             QStringLiteral("Appointment Book")};

// Used for a send made now. No numbers gives a warning and false. When every recipient is left
// out, it warns and returns false without asking. Otherwise it asks, defaulting to Yes. Example: 5
// numbers with 2 left out asks "2 of the 5 recipients ... Send to the other 3?".
bool ConfirmSubscribedRecipients(QWidget *parent, const QStringList &numbers,
                                 bool ignoreSubscription)
{
    if (numbers.isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("No valid recipients"),
                             QStringLiteral("Nothing was sent: none of the recipients has a mobile "
                                            "number."));
        return false;
    }
    // The tick box overrides every subscription check, including the lookup.
    if (ignoreSubscription)
        return true;
    const QStringList left = NotSubscribedNames(numbers);
    if (left.isEmpty())
        return true;
    if (left.size() >= numbers.size()) {
        QMessageBox::warning(
            parent, QStringLiteral("No subscribed recipient"),
            QStringLiteral("Nothing was sent: %1 not subscribed to SMS%2.\n\n%3\n\nTick \"Ignore "
                           "SMS Subscription status\" to send to them anyway.")
                .arg(left.size() == 1 ? QStringLiteral("the recipient is")
                                      : QStringLiteral("all %1 recipients are").arg(left.size()),
                     Named(left), WhereSubscriptionIsSet()));
        return false;
    }
    return QMessageBox::question(
               parent, QStringLiteral("Recipients not subscribed"),
               QStringLiteral("%1 of the %2 recipients will be left out as not subscribed to "
                              "SMS%3.\n\n%4\n\nSend to the other %5?")
                   .arg(QString::number(left.size()), QString::number(numbers.size()), Named(left),
                        WhereSubscriptionIsSet(), QString::number(numbers.size() - left.size())),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

// Used for a send stored for later. An empty list gives no warning here. Even when every recipient
// is left out, the user may still store it.
bool ConfirmStoredRecipients(QWidget *parent, const QStringList &numbers, bool ignoreSubscription,
                             const LaterSend &send)
{
    if (ignoreSubscription)
        return true;
    const QStringList left = NotSubscribedNames(numbers);
    if (left.isEmpty())
        return true;
    // Yes means store anyway.
    return QMessageBox::question(
               parent, QStringLiteral("Recipients not subscribed"),
               QStringLiteral("%1, %2 will be left out as not subscribed to SMS%3.\n\n%4\n\nTo "
                              "send to them anyway, tick \"%5\" under Tools > Configuration "
                              "Settings > Basic > SMS Subscription.\n\n%6")
                   .arg(send.whenSent,
                        left.size() < numbers.size() ? QStringLiteral("%1 of the %2 recipients")
                                                           .arg(left.size())
                                                           .arg(numbers.size())
                        : left.size() == 1 ? QStringLiteral("the recipient")
                                           : QStringLiteral("all %1 recipients").arg(left.size()),
                        Named(left), WhereSubscriptionIsSet(), send.ignoreOption, send.store),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

// Two codes get their own wording. Any other code is shown as a number next to the interface name.
void ShowSendFailure(QWidget *parent, int code, const QString &interfaceName)
{
    QString text;
    if (code == CEIManager::NotStarted)
        text = QStringLiteral("The message was not sent: the message interfaces are not running.");
    else if (code == CEIManager::InterfaceNotFound)
        text = QStringLiteral("The message was not sent: no interface \"%1\" is running.")
                   .arg(interfaceName);
    else
        text = QStringLiteral("The message was not sent: the interface \"%1\" refused it (error "
                              "%2).")
                   .arg(interfaceName)
                   .arg(code);
    QMessageBox::warning(parent, QStringLiteral("Message not sent"), text);
}

} // namespace vexa::ui
