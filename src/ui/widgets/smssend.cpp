#include "smssend.h"

#include "addressbook/baseaddrbkmanager.h"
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
    SelectMessageType(messageType, CResourceHandler::GetInstance()->GetHTTPSMSDefaultDevice());
    priority->clear();
    priority->addItems({QStringLiteral("Normal"), QStringLiteral("High Priority")});
    priority->setCurrentIndex(0);
}

std::optional<MessageBoxText> CheckSend(const QString &message, bool haveRecipients,
                                        const MessageBoxText &noRecipients, int messageType,
                                        int priority)
{
    if (message.isEmpty())
        return MessageBoxText{QStringLiteral("Please enter your message in the edit box provided"),
                              QStringLiteral("No Message")};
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
    header.InterfaceName
        = RouteInterfaceName(CResourceHandler::GetInstance()->GetMode(), messageType);
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = jobType;
    header.IgnoreDNC = ignoreSubscription ? 1 : 0;
    header.Origin = UserOrigin;
    header.SenderID = senderID;
    return header;
}

int SubmitUserJob(const JOB_HEADER &header, const JOB_BODY &body)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CEIManager *manager = handler->GetEIManager();
    if (!manager || !handler->IsEIManagerStarted())
        return CEIManager::NotStarted;
    return manager->SubmitJob(header, body);
}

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
    QObject::connect(message, &QPlainTextEdit::textChanged, counter, count);
    QObject::connect(messageType, &QComboBox::currentIndexChanged, counter, count);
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

QStringList NotSubscribedNames(const QStringList &numbers)
{
    CBaseAddrBkManager *book = CResourceHandler::GetInstance()->GetAddressBookManager();
    QStringList names;
    if (!book)
        return names;
    for (const QString &number : numbers) {
        long userID = 0;
        if (!book->FindUserIDByMobile(userID, number.trimmed()) || book->IsSMSSubscribed(userID))
            continue;
        QString name;
        names << (book->GetNameByUserID(userID, name) && !name.isEmpty() ? name : number.trimmed());
    }
    return names;
}

bool ConfirmSubscribedRecipients(QWidget *parent, const QStringList &numbers,
                                 bool ignoreSubscription)
{
    if (numbers.isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("No valid recipients"),
                             QStringLiteral("Nothing was sent: none of the recipients has a mobile "
                                            "number."));
        return false;
    }
    if (ignoreSubscription)
        return true;
    const QStringList left = NotSubscribedNames(numbers);
    if (left.isEmpty())
        return true;
    constexpr int NamedAtMost = 5;
    const QString named = left.size() <= NamedAtMost
                              ? QStringLiteral(": ") + left.join(QStringLiteral(", "))
                              : QString();
    if (left.size() >= numbers.size()) {
        QMessageBox::warning(
            parent, QStringLiteral("No subscribed recipient"),
            QStringLiteral("Nothing was sent: %1 not subscribed to SMS%2.\n\nTick \"Ignore SMS "
                           "Subscription status\" to send to them anyway.")
                .arg(left.size() == 1 ? QStringLiteral("the recipient is")
                                      : QStringLiteral("all %1 recipients are").arg(left.size()),
                     named));
        return false;
    }
    return QMessageBox::question(
               parent, QStringLiteral("Recipients not subscribed"),
               QStringLiteral("%1 of the %2 recipients will be left out as not subscribed to "
                              "SMS%3.\n\nSend to the other %4?")
                   .arg(QString::number(left.size()), QString::number(numbers.size()), named,
                        QString::number(numbers.size() - left.size())),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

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
