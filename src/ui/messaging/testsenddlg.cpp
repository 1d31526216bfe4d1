/*
 * Builds the test-send form in code. On Send it submits one SMS job whose number list repeats a
 * single converted number. The count must parse as an integer, and the job always goes to the
 * modem manager as normal text at normal priority.
 */
#include "testsenddlg.h"

#include "eim/extinterface.h"
#include "sendrules.h"
#include "ui/widgets/smssend.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

CTestSendDlg::CTestSendDlg(QWidget *parent)
    : QDialog(parent), m_recipient(new QLineEdit(this)), m_message(new QPlainTextEdit(this)),
      m_times(new QLineEdit(QStringLiteral("0"), this))
{
    setWindowTitle(QStringLiteral("Send to one number multiple times"));
    m_recipient->setObjectName(QStringLiteral("recipientEdit"));
    m_message->setObjectName(QStringLiteral("messageEdit"));
    m_times->setObjectName(QStringLiteral("timesEdit"));
    auto *send = new QPushButton(QStringLiteral("Send"), this);
    send->setObjectName(QStringLiteral("sendButton"));
    send->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Recipient : "), m_recipient);
    form->addRow(QStringLiteral("Message : "), m_message);
    form->addRow(QStringLiteral("Num of times : "), m_times);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(360, 240);

    connect(send, &QPushButton::clicked, this, &CTestSendDlg::OnSend);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CTestSendDlg::OnSend()
{
    bool isNumber = false;
    // The count is read after trimming, so " 5 " gives 5. Text such as "5x", or an empty box,
    // fails and puts the focus back on the count.
    const int times = m_times->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        QMessageBox::warning(this, QStringLiteral("Vexa"),
                             QStringLiteral("Please enter an integer."));
        m_times->setFocus();
        return;
    }
    // The trimmed recipient is written back into the box before the number is built from it.
    m_recipient->setText(m_recipient->text().trimmed());
    // Always through the modems, whatever the operating mode.
    JOB_HEADER header = vexa::ui::UserJobHeader(SMSJobType, NormalTextViaModem, 0, QString());
    // The interface is overwritten after UserJobHeader, so this job never follows the interface
    // that the header would otherwise name.
    header.InterfaceName = ExtInterfaceName::GSMTerminalManager;
    SMS_JOB job;
    job.Message = m_message->toPlainText();
    job.DCS = NormalTextViaModem;
    job.Priority = NormalPriority;
    // value(0) takes the first converted number, or an empty string when there is none. A count of
    // 3 lists the number three times, and a count of 0 or less gives an empty list.
    job.Numbers = vexa::ui::messaging::RepeatedNumber(
        vexa::ui::TypedRecipientNumbers({m_recipient->text()}).value(0), times);
    if (const int code = vexa::ui::SubmitUserJob(header, job); code != 0) {
        vexa::ui::ShowSendFailure(this, code, header.InterfaceName);
        return;
    }
    accept();
}
