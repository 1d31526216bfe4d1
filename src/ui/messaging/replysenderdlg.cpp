/*
 * Builds the reply composer by hand in a grid layout. The first show shades the buttons, enables
 * the composer tags, fills the message type and priority choices and puts m_replyNumbers into To.
 * Send splits and filters the typed numbers and confirms unsubscribed recipients unless told to
 * ignore them. It then submits one SMS job and closes only when the submit returns zero. If no
 * number remains, the dialog closes without sending.
 */
#include "replysenderdlg.h"

#include "sendrules.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/smssend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// These are the message tags that OnInitDialog enables on the message box, each with the value 1.
constexpr int ComposerTags[] = {1, 2, 10, 11, 12, 13, 14};

QLabel *Label(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

CReplySenderDlg::CReplySenderDlg(QWidget *parent)
    : QDialog(parent), m_to(new QPlainTextEdit(this)), m_message(new CExtEdit(this)),
      m_counter(new QLabel(this)), m_messageType(new QComboBox(this)),
      m_priority(new QComboBox(this)),
      m_ignoreSubscription(new QCheckBox(QStringLiteral("Ignore SMS Subscription status"), this)),
      m_senderID(new QLineEdit(this)), m_send(new CShadeButton(QStringLiteral("Send"), this)),
      m_cancel(new CShadeButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Send Message"));
    m_to->setObjectName(QStringLiteral("toEdit"));
    m_to->setMaximumHeight(60);
    m_message->setObjectName(QStringLiteral("messageEdit"));
    m_counter->setObjectName(QStringLiteral("counterLabel"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vexa::ui::SetControlID(m_counter, CExtEdit::DefaultCounterID);
    m_messageType->setObjectName(QStringLiteral("messageTypeCombo"));
    m_priority->setObjectName(QStringLiteral("priorityCombo"));
    m_ignoreSubscription->setObjectName(QStringLiteral("ignoreSubscriptionCheck"));
    m_senderID->setObjectName(QStringLiteral("senderIDEdit"));
    m_send->setObjectName(QStringLiteral("sendButton"));
    // Being the default button, Send is pressed by Enter from the single-line fields.
    m_send->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label(QStringLiteral("To : "), QStringLiteral("toLabel"), this), 0, 0,
                    Qt::AlignTop);
    grid->addWidget(m_to, 0, 1, 1, 3);
    grid->addWidget(Label(QStringLiteral("Message : "), QStringLiteral("messageLabel"), this), 1, 0,
                    Qt::AlignTop);
    grid->addWidget(m_message, 1, 1, 1, 3);
    grid->addWidget(m_counter, 2, 1, 1, 3);
    grid->addWidget(
        Label(QStringLiteral("Message Type : "), QStringLiteral("messageTypeLabel"), this), 3, 0);
    grid->addWidget(m_messageType, 3, 1);
    grid->addWidget(Label(QStringLiteral("Priority : "), QStringLiteral("priorityLabel"), this), 3,
                    2);
    grid->addWidget(m_priority, 3, 3);
    grid->addWidget(m_ignoreSubscription, 4, 0, 1, 2);
    grid->addWidget(Label(QStringLiteral("Sender ID : "), QStringLiteral("senderIDLabel"), this), 4,
                    2);
    grid->addWidget(m_senderID, 4, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 5, 0, 1, 4);
    resize(480, 360);

    connect(m_send, &QPushButton::clicked, this, &CReplySenderDlg::OnSend);
    // This ties the counter to the selected message type. The type combo is filled later, in
    // OnInitDialog.
    vexa::ui::CountSmsByMessageType(m_message, m_messageType, m_counter);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CReplySenderDlg::showEvent(QShowEvent *event)
{
    // This runs on the first show, so To gets m_replyNumbers as it stands then, not as it stood at
    // construction.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CReplySenderDlg::OnInitDialog()
{
    for (CShadeButton *button : {m_send, m_cancel})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    for (const int tag : ComposerTags)
        m_message->EnableMsgTag(tag, 1);
    vexa::ui::FillSendChoices(m_messageType, m_priority);
    // Each first show starts with the subscription check enforced.
    m_ignoreSubscription->setChecked(false);
    m_to->setPlainText(m_replyNumbers);
}

void CReplySenderDlg::OnSend()
{
    // The text is saved before any check, so the typed recipients stay in m_replyNumbers even when
    // the send is declined or fails.
    m_replyNumbers = m_to->toPlainText();
    // Nothing selected counts as a modem type and normal priority.
    const int messageType = std::max(m_messageType->currentIndex(), 0);
    const int priority = std::max(m_priority->currentIndex(), 0);
    const QStringList numbers
        = vexa::ui::TypedRecipientNumbers(vexa::ui::messaging::SplitReplyNumbers(m_replyNumbers));
    // When no number survives splitting and filtering, nothing is sent and the dialog still closes
    // with accept.
    if (!numbers.isEmpty()) {
        // Declining the subscription prompt returns with the dialog still open and every entry
        // kept.
        if (!vexa::ui::ConfirmSubscribedRecipients(this, numbers,
                                                   m_ignoreSubscription->isChecked()))
            return;
        // The header carries the ignore flag as 1 or 0, and the sender ID exactly as typed.
        const JOB_HEADER header = vexa::ui::UserJobHeader(
            SMSJobType, messageType, m_ignoreSubscription->isChecked() ? 1 : 0, m_senderID->text());
        SMS_JOB job;
        job.Message = m_message->toPlainText();
        // The message type's index becomes the data coding scheme byte, so the order of the type
        // choices matters.
        job.DCS = quint8(messageType);
        job.Priority = priority;
        job.Numbers = numbers;
        // A non-zero code keeps the dialog open and shows the failure for the header's interface,
        // so the user can try again.
        if (const int code = vexa::ui::SubmitUserJob(header, job); code != 0) {
            vexa::ui::ShowSendFailure(this, code, header.InterfaceName);
            return;
        }
    }
    accept();
}
