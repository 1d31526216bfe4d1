#include "votersms.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "eim/jobs.h"
#include "platform/clock.h"
#include "ui/widgets/messagetypes.h"

#include <QComboBox>
#include <QMessageBox>

namespace vexa::ui::votes {

void FillSendChoices(QComboBox *messageType, QComboBox *priority)
{
    vexa::ui::FillMessageTypes(messageType);
    vexa::ui::SelectMessageType(messageType,
                                CResourceHandler::GetInstance()->GetHTTPSMSDefaultDevice());
    priority->clear();
    priority->addItems({QStringLiteral("Normal"), QStringLiteral("High Priority")});
    priority->setCurrentIndex(0);
}

std::optional<MessageBoxText> CheckSend(const QString &message, bool haveNumbers,
                                        const MessageBoxText &noNumbers, int messageType,
                                        int priority)
{
    if (message.isEmpty())
        return MessageBoxText{QStringLiteral("Please enter your message in the edit box provided"),
                              QStringLiteral("No Message")};
    if (!haveNumbers)
        return noNumbers;
    if (messageType < 0)
        return MessageBoxText{QStringLiteral("Please select a valid message type!"),
                              QStringLiteral("No valid message type")};
    if (priority < 0)
        return MessageBoxText{QStringLiteral("Please select a valid priority level!"),
                              QStringLiteral("No valid priority level")};
    return std::nullopt;
}

int SubmitSms(const QString &message, int messageType, int priority, int ignoreSubscription,
              const QStringList &numbers)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    CEIManager *eim = handler->GetEIManager();
    if (!eim || !handler->IsEIManagerStarted())
        return CEIManager::NotStarted;
    JOB_HEADER header;
    header.InterfaceName = RouteInterfaceName(handler->GetMode(), messageType);
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = SMSJobType;
    header.IgnoreDNC = ignoreSubscription ? 1 : 0;
    header.Origin = UserOrigin;
    SMS_JOB body;
    body.JobID = 0;
    body.Message = message;
    body.DCS = quint8(messageType);
    body.Priority = priority;
    body.Numbers = numbers;
    return eim->SubmitJob(header, body);
}

void ShowSendFailure(QWidget *parent, int code, int messageType)
{
    const QString interfaceName
        = RouteInterfaceName(CResourceHandler::GetInstance()->GetMode(), messageType);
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

} // namespace vexa::ui::votes
