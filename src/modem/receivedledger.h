#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <mutex>

namespace vexa::modem {

// What tells one received SMS from every other: its sender, the service centre's time stamp and a
// digest of the whole PDU after the service-centre address (the same message read from the SIM
// gives the same PDU; parts of one concatenated message differ in their headers).
struct ReceivedKey
{
    QString sender;
    QString timeStamp; // the 14 hexadecimal characters of TP-SCTS
    QString digest;    // SHA-1 of the PDU text after the service-centre part, 40 characters
    bool operator==(const ReceivedKey &) const = default;
};

// The key of an SMS-DELIVER PDU (hexadecimal text as the modem prints it) whose sender was read
// from it.
ReceivedKey ReceivedKeyOf(const QString &pdu, const QString &sender);

// What the modems handed on, kept for two days in the table [HandedOnSMS] of a data source, so a
// copy of a routed message left on the SIM, a listing after a restart or after a reopen, or a
// message read twice is skipped instead of handed on again. Looked up in memory; written through.
// One ledger serves every modem: each row carries the SIM's IMSI. Thread-safe.
class CReceivedLedger
{
public:
    static constexpr int KeepDays = 2;

    explicit CReceivedLedger(QString dataSource = QStringLiteral("Vexa Main"));

    // Creates the table when missing and loads what was handed on for the SIM within the keeping
    // time. Empty when done, else why the table cannot be used (then the ledger keeps to memory).
    QString Open(const QString &imsi, const QDateTime &now);
    bool Contains(const QString &imsi, const ReceivedKey &key) const;
    // Empty when written, else the database's reason (the key is remembered in memory anyway).
    QString Remember(const QString &imsi, const ReceivedKey &key, const QDateTime &handedOn);
    // The two halves of Remember: the row alone, written on the calling thread's connection (so
    // inside the caller's transaction when it has one), and the entry in memory once it holds.
    vexa::platform::SqlResult Write(const QString &imsi, const ReceivedKey &key,
                                    const QDateTime &handedOn) const;
    void Note(const QString &imsi, const ReceivedKey &key, const QDateTime &handedOn);
    // Drops what was handed on before the time, in the table and in memory.
    QString Forget(const QDateTime &before);

private:
    static QString Entry(const QString &imsi, const ReceivedKey &key);

    const QString m_dataSource;
    mutable std::mutex m_lock;
    std::map<QString, QDateTime> m_handedOn; // entry to when
};

} // namespace vexa::modem
