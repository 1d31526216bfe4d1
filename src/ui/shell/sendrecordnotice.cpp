/*
 * Receives recorded sends on any thread and queues a copy to this object's thread for Show. There,
 * a single-shot timer batches list refreshes: within one ListRefreshMs window all rows add to
 * m_recorded, and the timeout emits the total and resets it. Failures of this PC's own sends add
 * up in one non-modal warning that keeps the first failure's number and reason. Once the user
 * closes it, it deletes itself and the QPointer turns null, so the next failure starts a fresh
 * count.
 */
#include "sendrecordnotice.h"

#include "ui/widgets/smstraffic.h"

#include <utility>

CSendRecordNotice::CSendRecordNotice(QObject *parent) : QObject(parent)
{
    m_listRefresh.setSingleShot(true);
    m_listRefresh.setInterval(ListRefreshMs);
    connect(&m_listRefresh, &QTimer::timeout, this, [this] {
        // std::exchange emits the count and zeroes it in one step, so seven rows recorded in the
        // window give Recorded(7).
        Q_EMIT vexa::ui::SmsTraffic::Instance().Recorded(std::exchange(m_recorded, 0));
    });
}

CSendRecordNotice::~CSendRecordNotice()
{
    delete m_notice; // a window of its own, without a parent
}

void CSendRecordNotice::SendsRecorded(const std::vector<CTransactionQueryResult> &sends)
{
    QMetaObject::invokeMethod(
        this, [this, sends] { Show(sends); }, Qt::QueuedConnection);
}

QString CSendRecordNotice::FailureText(int failed, const CTransactionQueryResult &first)
{
    const QString number
        = first.PhoneNum.isEmpty() ? QStringLiteral("(no number)") : first.PhoneNum;
    const QString reason
        = first.Reason.isEmpty() ? QStringLiteral("no reason was recorded") : first.Reason;
    const QString where = QStringLiteral("The OutBox of the Transaction Manager page lists each "
                                         "SMS with the reason it failed.");
    if (failed == 1)
        return QStringLiteral("An SMS could not be sent: to %1, %2.\n\n%3")
            .arg(number, reason, where);
    // With three failures this reads "3 SMS could not be sent. The first: ..." followed by the
    // number and reason.
    return QStringLiteral("%1 SMS could not be sent. The first: to %2, %3.\n\n%4")
        .arg(QString::number(failed), number, reason, where);
}

void CSendRecordNotice::Show(const std::vector<CTransactionQueryResult> &sends)
{
    m_recorded += int(sends.size());
    // Starting only when idle lets rows that arrive inside a running window join it instead of
    // postponing it.
    if (!m_listRefresh.isActive())
        m_listRefresh.start();
    int failed = 0;
    const CTransactionQueryResult *first = nullptr;
    // A server's sends for its agents are the agents' to follow; the notice is for this PC's.
    for (const CTransactionQueryResult &send : sends)
        if (!send.Success && send.AgentID == 0) {
            ++failed;
            // Keeps the earliest failure in this batch.
            first = first ? first : &send;
        }
    if (!failed)
        return;
    if (!m_notice) {
        // Closed or never shown: a new notice counts from here.
        m_failed = 0;
        // A notice that is already open keeps its first failure; later batches only raise the
        // count.
        m_firstFailure = *first;
        m_notice = new QMessageBox(QMessageBox::Warning, QStringLiteral("SMS not sent"), QString(),
                                   QMessageBox::Ok);
        m_notice->setObjectName(QStringLiteral("sendFailureNotice"));
        m_notice->setAttribute(Qt::WA_DeleteOnClose);
        m_notice->setModal(false);
    }
    m_failed += failed;
    m_notice->setText(FailureText(m_failed, m_firstFailure));
    m_notice->show();
}
