/*
 * Sends one SMS to the voters handed in through SetRecipients, each number once. On the first show
 * the numbers are reduced to distinct recipients and shown as a sorted, read-only list, and the
 * send choices are filled. OnSend checks the message and choices, confirms subscriptions, then
 * submits the whole recipient list as one job. The dialog closes only after a successful send.
 */
#include "sendsmstoalldlg.h"

#include "ruleeditorrules.h"
#include "ui/widgets/controlid.h"
#include "ui_sendsmstoalldlg.h"
#include "votersms.h"
#include "votetally.h"

#include <QMessageBox>

namespace votes = vexa::ui::votes;

CSendSMSToAllDlg::CSendSMSToAllDlg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSendSMSToAllDlg>())
{
    m_ui->setupUi(this);
    vexa::ui::SetControlID(m_ui->counterLabel, CExtEdit::DefaultCounterID);
    m_ui->recipientList->setModel(&m_listModel);
    m_ui->recipientList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_ui->sendButton, &QPushButton::clicked, this, &CSendSMSToAllDlg::OnSend);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CSendSMSToAllDlg::reject);
}

CSendSMSToAllDlg::~CSendSMSToAllDlg() = default;

void CSendSMSToAllDlg::showEvent(QShowEvent *event)
{
    // The set-up is deferred to the first show so that numbers handed in after construction are
    // included. Later shows do not rebuild the list.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSendSMSToAllDlg::OnInitDialog()
{
    for (CShadeButton *button : {m_ui->sendButton, m_ui->cancelButton})
        button->SetShade(CShadeButton::HardBump, 8, 10);
    for (int tag : {1, 2, 10, 11, 12, 13, 14})
        m_ui->messageEdit->EnableMsgTag(tag, 1);
    votes::FillSendChoices(m_ui->messageTypeCombo, m_ui->priorityCombo);
    // m_recipients keeps the order handed in. Only the displayed copy below is sorted, so the send
    // and Recipients() do not follow the list's order.
    m_recipients = votes::DistinctNumbers(m_numbers);
    QStringList sorted;
    sorted.reserve(m_recipients.size());
    for (int index : vexa::ui::ruleeditor::SortedOrder(m_recipients))
        sorted << m_recipients[index];
    m_listModel.setStringList(sorted);
    m_ui->ignoreSubscriptionCheck->setChecked(false);
}

void CSendSMSToAllDlg::OnSend()
{
    const QString message = m_ui->messageEdit->toPlainText();
    const int messageType = m_ui->messageTypeCombo->currentIndex();
    const int priority = m_ui->priorityCombo->currentIndex();
    // CheckSend returns a refusal, given here the text for having no recipients. Nothing is
    // submitted when it refuses.
    if (const auto refused = votes::CheckSend(message, !m_recipients.isEmpty(),
                                              {QStringLiteral("There are no valid recipients!"),
                                               QStringLiteral("No valid recipients")},
                                              messageType, priority)) {
        QMessageBox::warning(this, refused->caption, refused->text);
        return;
    }
    const bool ignoreSubscription = m_ui->ignoreSubscriptionCheck->isChecked();
    // The user can stop here; the dialog stays open.
    if (!vexa::ui::ConfirmSubscribedRecipients(this, m_recipients, ignoreSubscription))
        return;
    if (const int code
        = votes::SubmitSms(message, messageType, priority, ignoreSubscription, m_recipients)) {
        // The user keeps the message and may try again.
        votes::ShowSendFailure(this, code, messageType);
        return;
    }
    // Closing is reserved for a submit that returned code 0.
    accept();
}
