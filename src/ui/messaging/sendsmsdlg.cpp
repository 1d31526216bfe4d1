/*
 * Runs the Send SMS dialog: the pickers fill m_recipients, a file import can overwrite the
 * typed-number box, and Send turns both into at most two jobs. Widget shades, message tags, send
 * choices and the starting message are applied on first show, so SetMessage must be called before
 * that. OnOK validates, asks about subscriptions, then submits the recipient job before the
 * typed-number job, with one shared header.
 */
#include "sendsmsdlg.h"

#include "sendrules.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/importaddrbookdlg.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/addressbook/selectimportdlg.h"
#include "ui/widgets/controlid.h"
#include "ui/widgets/recipienttext.h"
#include "ui/widgets/smssend.h"
#include "ui_sendsmsdlg.h"

#include <QMessageBox>
#include <QSignalBlocker>

namespace {

// The message tags the composer offers: the recipient's name and number and the contact's five
// remarks.
constexpr int ComposerTags[] = {1, 2, 10, 11, 12, 13, 14};

} // namespace

CSendSMSDlg::CSendSMSDlg(QWidget *parent) : QDialog(parent), m_ui(new Ui::CSendSMSDlg)
{
    m_ui->setupUi(this);
    vexa::ui::SetControlID(m_ui->counterLabel, CExtEdit::DefaultCounterID);
    connect(m_ui->recipientsButton, &QPushButton::clicked, this, &CSendSMSDlg::OnRecipients);
    connect(m_ui->advancedButton, &QPushButton::clicked, this, &CSendSMSDlg::OnAdvanced);
    connect(m_ui->retrieveExcelButton, &QPushButton::clicked, this,
            &CSendSMSDlg::OnRetrieveFromExcel);
    connect(m_ui->sendButton, &QPushButton::clicked, this, &CSendSMSDlg::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    vexa::ui::CountSmsByMessageType(m_ui->messageEdit, m_ui->messageTypeCombo, m_ui->counterLabel);
}

CSendSMSDlg::~CSendSMSDlg() = default;

CExtEdit *CSendSMSDlg::MessageEdit() const
{
    return m_ui->messageEdit;
}

void CSendSMSDlg::showEvent(QShowEvent *event)
{
    // Initialisation runs on the first show only; later shows keep what the user typed.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSendSMSDlg::OnInitDialog()
{
    for (CShadeButton *button : {m_ui->sendButton, m_ui->cancelButton, m_ui->recipientsButton,
                                 m_ui->advancedButton, m_ui->retrieveExcelButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    for (const int tag : ComposerTags)
        m_ui->messageEdit->EnableMsgTag(tag, 1);
    vexa::ui::FillSendChoices(m_ui->messageTypeCombo, m_ui->priorityCombo);
    m_ui->ignoreSubscriptionCheck->setChecked(false);
    // The counter stays blank until the message is first changed.
    const QSignalBlocker quiet(m_ui->messageEdit);
    m_ui->messageEdit->setPlainText(m_message);
}

void CSendSMSDlg::SetRecipients(std::vector<CRecipient> recipients)
{
    m_recipients = std::move(recipients);
    m_ui->recipientsEdit->setPlainText(vexa::ui::RecipientText(m_recipients));
}

void CSendSMSDlg::OnRecipients()
{
    CRecipientDlg picker;
    // The picker starts from the current list, and Cancel leaves the recipients untouched.
    picker.SetRecipients(m_recipients);
    if (picker.exec() == QDialog::Accepted)
        SetRecipients(picker.m_recipients);
}

void CSendSMSDlg::OnAdvanced()
{
    // This picker starts empty, and its accepted results replace the whole list rather than adding
    // to it.
    CAdvSelectDlg picker;
    if (picker.exec() == QDialog::Accepted)
        SetRecipients(picker.m_results);
}

void CSendSMSDlg::OnRetrieveFromExcel()
{
    CSelectImportDlg select;
    // Cancelling either the file choice or the import changes nothing.
    if (select.exec() != QDialog::Accepted)
        return;
    CImportAddrBookDlg import;
    import.SetFileName(select.GetFileName());
    if (import.exec() != QDialog::Accepted)
        return;
    // The numbers replace what was typed; the recipients stay.
    std::vector<CUser> contacts;
    import.GetImportedContacts(contacts);
    QString numbers;
    // Two contacts give "n1,n2,"; the trailing comma does no harm because SplitTypedNumbers skips
    // empty pieces.
    for (const CUser &contact : contacts)
        numbers += contact.ContactInfoStr[1] + QLatin1Char(',');
    m_ui->numbersEdit->setPlainText(numbers);
}

void CSendSMSDlg::OnOK()
{
    const QString message = m_ui->messageEdit->toPlainText();
    const QStringList typed = vexa::ui::TypedRecipientNumbers(
        vexa::ui::messaging::SplitTypedNumbers(m_ui->numbersEdit->toPlainText()));
    const int messageType = m_ui->messageTypeCombo->currentIndex();
    const int priority = m_ui->priorityCombo->currentIndex();
    // CheckSend yields nothing when the send may go ahead, otherwise a warning's caption and text.
    // Its second argument says whether there is anyone to send to.
    if (const auto failed = vexa::ui::CheckSend(message, !typed.isEmpty() || !m_recipients.empty(),
                                                {QStringLiteral("Please select valid recipients!"),
                                                 QStringLiteral("No valid recipients")},
                                                messageType, priority)) {
        QMessageBox::warning(this, failed->caption, failed->text);
        return;
    }
    const bool ignoreSubscription = m_ui->ignoreSubscriptionCheck->isChecked();
    if (!vexa::ui::ConfirmSubscribedRecipients(
            this, vexa::ui::RecipientNumbers(m_recipients) + typed, ignoreSubscription))
        return;
    // One header serves both jobs. It starts as a recipient job and carries the sender ID and the
    // override as 1 or 0.
    JOB_HEADER header = vexa::ui::UserJobHeader(
        RecipientJobType, messageType, ignoreSubscription ? 1 : 0, m_ui->senderIDEdit->text());
    // A non-zero code shows the failure for the header's interface and returns false, so OnOK
    // stops with the dialog still open.
    const auto submit = [&](const JOB_BODY &body) {
        const int code = vexa::ui::SubmitUserJob(header, body);
        if (code != 0)
            vexa::ui::ShowSendFailure(this, code, header.InterfaceName);
        return code == 0;
    };
    if (!m_recipients.empty()) {
        RECIPIENT_JOB job;
        job.Message = message;
        job.DCS = quint8(messageType);
        // The list indexes of the message type and the priority are sent as the coding value and
        // the priority.
        job.Priority = priority;
        job.Recipients = m_recipients;
        if (!submit(job))
            return;
    }
    if (!typed.isEmpty()) {
        // Reached only when the recipient job, if there was one, was taken. A failure here leaves
        // that earlier job submitted and the dialog open.
        header.JobType = SMSJobType;
        SMS_JOB job;
        job.Message = message;
        job.DCS = quint8(messageType);
        job.Priority = priority;
        job.Numbers = typed;
        if (!submit(job))
            return;
    }
    accept();
}
