#pragma once

#include "transactionquery.h"
#include "transactionqueryresult.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <vector>

// The transaction log: one row in [TransactionRecord] for every SMS the system sends or receives.
// Modem drivers, the HTTP gateway and the agent interface add rows from their own threads while
// the transaction page reads, approves and deletes them. The only state is the last ID given
// out; each call works on the database alone.
//
// Server mode with the server transaction database (UseServerTransDB) skips the start-up scan
// for the highest ID; the table then numbers the rows itself.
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

    CTransactionManager() = default;
    virtual ~CTransactionManager() = default;
    CTransactionManager(const CTransactionManager &) = delete;
    CTransactionManager &operator=(const CTransactionManager &) = delete;

    // Creates the table when missing and finds the highest TransactionID in use. 0, or 502 when
    // the data source (its error shown to the user) or the table cannot be used.
    int Init();
    void CleanUp() { m_lastTransactionID = 0; }

    // Appends one row with the next TransactionID. A null DateTime stamps the current time; the
    // row's UserID is the contact whose mobile matches PhoneNum, 0 when none. 0 or 502.
    int AddRecord(long AgentID, quint8 TransactionType, const QString &Message,
                  const QString &PhoneNum, int Success, QString IMSI, QDateTime DateTime);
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

    long GetLastTransactionID() const { return m_lastTransactionID; }

private:
    std::atomic<long> m_lastTransactionID{0};
    std::atomic<bool> m_numberedByDatabase{false};
};
