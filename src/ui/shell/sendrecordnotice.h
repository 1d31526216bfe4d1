#pragma once

#include "agents/transactionmanager.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

// Shows sends as the transaction log records them. The lists of the log read it again (at most a
// few times a second, however fast the rows come), and failed sends are told in one notice that
// keeps counting while it is open: a job whose numbers all fail gives one notice with how many
// failed and the first reason, not one box per number. A server's sends for its agents update
// the lists but give no notice. The log calls it from the writers'
// threads; the work is queued to the user-interface thread and the caller never waits.
class CSendRecordNotice : public QObject, public ISendRecordListener
{
    Q_OBJECT
public:
    static constexpr int ListRefreshMs = 300;

    explicit CSendRecordNotice(QObject *parent = nullptr);
    ~CSendRecordNotice() override;

    void SendsRecorded(const std::vector<CTransactionQueryResult> &sends) override;

    // The notice of failed sends while it is open; null otherwise.
    QMessageBox *FailureNotice() const { return m_notice; }

    // "An SMS could not be sent: ..." or "3 SMS could not be sent. The first: ...".
    static QString FailureText(int failed, const CTransactionQueryResult &first);

private:
    void Show(const std::vector<CTransactionQueryResult> &sends);

    QTimer m_listRefresh;
    int m_recorded = 0; // rows recorded since the lists last read the log
    QPointer<QMessageBox> m_notice;
    int m_failed = 0;
    CTransactionQueryResult m_firstFailure;
};
