#pragma once

#include "platform/workerthread.h"
#include "transactionquery.h"
#include "transactionqueryresult.h"
#include "transactionset.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

// Told of outgoing rows once they are committed, so that windows showing the log show each send
// (a modem's, the gateway's, the agent side's, a job no interface took) as it is recorded, as
// they show received SMS. Called on the writer's thread: it hands the rows on and returns.
class ISendRecordListener
{
public:
    virtual ~ISendRecordListener() = default;
    virtual void SendsRecorded(const std::vector<CTransactionQueryResult> &sends) = 0;
};

// The transaction log: one row in [TransactionRecord] for every SMS the system sends or receives.
// Modem drivers, the HTTP gateway and the agent interface add rows from their own threads while
// the transaction page reads, approves and deletes them. The only state is the last ID given
// out; each call works on the database alone.
//
// Server mode with the server transaction database (UseServerTransDB) skips the start-up scan
// for the highest ID; the table then numbers the rows itself.
//
// A row the table cannot take (a full disk, the database away) is not lost: it waits in memory
// and is tried again every retry period, and while any row waits the resource handler's log hold
// keeps every sender waiting, so that no SMS goes out unrecorded. The user is told once when the
// hold begins; the debug log says when it ends.
class CTransactionManager
{
public:
    enum Result
    {
        DatabaseFailed = 502
    };
    enum TransactionType : quint8
    {
        Outgoing = 0,
        Incoming = 1
    };

    static constexpr std::chrono::milliseconds DefaultRetryPeriod{5000};
    // Past this many waiting rows a new one is dropped with a log line: memory stays bounded
    // however long the disk stays full while SMS keep coming in.
    static constexpr size_t MaxWaitingRows = 100000;

    explicit CTransactionManager(std::chrono::milliseconds retryPeriod = DefaultRetryPeriod);
    virtual ~CTransactionManager();
    CTransactionManager(const CTransactionManager &) = delete;
    CTransactionManager &operator=(const CTransactionManager &) = delete;

    // Creates the table when missing and finds the highest TransactionID in use. 0, or 502 when
    // the data source (its error shown to the user) or the table cannot be used.
    int Init();
    // Writes the rows still waiting if it can (those it cannot are logged as lost) and ends the
    // hold.
    void CleanUp();

    // Appends one row with the next TransactionID. A null DateTime stamps the current time; the
    // row's UserID is the contact whose mobile matches PhoneNum, 0 when none. 0, or 502 when the
    // row could not be written now: it then waits and sending is held until it is written.
    int AddRecord(long AgentID, quint8 TransactionType, const QString &Message,
                  const QString &PhoneNum, int Success, QString IMSI, QDateTime DateTime);
    // The same, with further writes in the row's transaction (given its TransactionID): the row
    // and they are written together or not at all. 0, or 502 when nothing was written; such a
    // row does not wait (its writer keeps what it needs to try again).
    int AddRecordWith(long AgentID, quint8 TransactionType, const QString &Message,
                      const QString &PhoneNum, int Success, QString IMSI, QDateTime DateTime,
                      const std::function<vexa::platform::SqlResult(long id)> &alongside);
    // The same with the reason an outgoing row failed.
    int AddRecord(long AgentID, quint8 TransactionType, const QString &Message,
                  const QString &PhoneNum, int Success, QString IMSI, QDateTime DateTime,
                  const QString &Reason);
    // Appends the rows (their DateTime and UserID filled as AddRecord fills them) and what each
    // carries alongside in one transaction, together with extra: all of it or none. 0; or 502
    // when it could not be written now: the rows then wait as AddRecord's do, each with its own
    // alongside work, and extra is dropped. Rows with nothing but extra run extra alone.
    int AddRecords(std::vector<TransactionRow> rows,
                   const std::function<vexa::platform::SqlResult()> &extra = {});
    // The same row in the external data source, numbered by that table. 0 or 502.
    int AddRecordToExtDB(long AgentID, quint8 TransactionType, const QString &Message,
                         const QString &PhoneNum, int Success, QString IMSI, QDateTime DateTime);
    // Copies the row with that ID into out; an unknown ID gives 0 and leaves out as it was.
    int GetRecord(long TransactionID, CTransactionQueryResult &out) const;
    // The IDs may come in any order; IDs without a row are passed over. All or none are deleted.
    int DeleteRecords(const std::vector<long> &transactionIDs) const;
    // The numbers of the listed rows in ascending ID order, each followed by ";".
    int GetPhoneNumbers(const std::vector<long> &transactionIDs, QString &numbers) const;
    int SetSuccess(long TransactionID, int success) const;

    // Appends the selected rows to the incoming and outgoing lists, the rows of this call newest
    // first behind whatever the lists held. 0, or 502 when the table cannot be read (the rows
    // selected up to a failure stay).
    int Query(const CTransactionQuery &query, std::vector<CTransactionQueryResult> &incoming,
              std::vector<CTransactionQueryResult> &outgoing) const;

    // The listener (the user interface) may be changed or removed at any time; once this returns
    // the one it replaced is not called again.
    void SetSendRecordListener(ISendRecordListener *listener);

    long GetLastTransactionID() const { return m_lastTransactionID; }
    // Rows that could not be written yet.
    size_t GetWaitingRowCount() const;

private:
    // Takes the row's ID when it has none yet (only once the data source opens) and inserts it.
    bool Write(TransactionRow &row, QString &error,
               const std::function<vexa::platform::SqlResult(long id)> &alongside = {});
    bool WriteAll(std::vector<TransactionRow> &rows, QString &error);
    void NoteID(long id);
    // Appends the row to the waiting ones while the log is held; false when it is not held.
    bool WaitIfHeld(const TransactionRow &row);
    // Keeps a row that failed; the first one begins the hold and tells the user.
    void Keep(const TransactionRow &row, const QString &error);
    // One pass of the retry thread: writes the waiting rows in order, ends the hold once none is
    // left.
    void WriteWaiting();
    void LogLost(const TransactionRow &row) const;
    // A row whose claim found its SMS recorded by another program: not written, only logged.
    void LogClaimedElsewhere(const TransactionRow &row) const;
    // Hands the outgoing rows to the listener once the caller's transaction (if any) commits.
    void AnnounceSends(const std::vector<TransactionRow> &rows);

    std::atomic<long> m_lastTransactionID{0};
    std::atomic<bool> m_numberedByDatabase{false};

    std::chrono::milliseconds m_retryPeriod;
    mutable std::mutex m_waitingLock;
    std::deque<TransactionRow> m_waiting; // oldest first
    bool m_held = false;                  // under m_waitingLock
    std::atomic<bool> m_mayBeHeld{false}; // read without the lock by every AddRecord
    vexa::platform::WorkerThread m_retryThread;
    std::mutex m_listenerLock; // guards the pointer and keeps a call from outliving its removal
    ISendRecordListener *m_listener = nullptr;
};
