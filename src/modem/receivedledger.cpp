/*
 * Records which received SMS were already handed on, per SIM, in a map held in memory and written
 * through to a table. Each entry is the IMSI joined with a ReceivedKey drawn from the PDU, mapped
 * to when it was handed on. Open creates the table and loads recent rows for one IMSI, and
 * Contains answers from memory alone. Remember adds to memory and then writes, while Write and
 * Note split those two steps so a caller can write inside its own transaction and note only once
 * it holds. m_lock guards the map; no database call is made while it is held.
 */
#include "receivedledger.h"

#include "platform/database.h"
#include "platform/schema.h"

#include <QCryptographicHash>

namespace vexa::modem {

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;

namespace {

const QString Table = QStringLiteral("HandedOnSMS");
// The sender is cut to this length both in the key and in the column, so an entry loaded back by
// Open matches the one built when it was remembered.
constexpr int SenderLength = 40;

// The octet at a position counted in hexadecimal pairs; -1 past the end or not hexadecimal.
int OctetAt(const QString &pdu, qsizetype octet)
{
    // Octet n takes characters 2n and 2n+1, so octet 3 needs at least 8 characters.
    if (octet < 0 || (octet + 1) * 2 > pdu.size())
        return -1;
    bool ok = false;
    const int value = QStringView(pdu).mid(octet * 2, 2).toInt(&ok, 16);
    return ok ? value : -1;
}

} // namespace

ReceivedKey ReceivedKeyOf(const QString &pdu, const QString &sender)
{
    ReceivedKey key;
    key.sender = sender.left(SenderLength);
    const QString text = pdu.trimmed().toUpper();
    // The first octet gives the length of the service-centre part in octets. A bad or missing
    // value counts as 0, so a key is still formed; for "07…" the SMS-DELIVER first octet is octet
    // 8.
    const int smscLength = std::max(0, OctetAt(text, 0));
    const qsizetype firstOctet = 1 + smscLength;
    // The address length counts digits, not octets, so 11 digits take (11 + 1) / 2 = 6 octets.
    const int digits = std::max(0, OctetAt(text, firstOctet + 1));
    // First octet, address length, type of address, the digits, protocol id, coding: then TP-SCTS.
    const qsizetype stamp = firstOctet + 3 + (digits + 1) / 2 + 2;
    // A short PDU yields fewer than 14 characters or an empty stamp; the key is still built.
    key.timeStamp = text.mid(stamp * 2, 14);
    // The text was trimmed and upper-cased first, so whitespace or letter case in the modem's
    // output does not change the digest.
    key.digest = QString::fromLatin1(
        QCryptographicHash::hash(text.mid(firstOctet * 2).toLatin1(), QCryptographicHash::Sha1)
            .toHex());
    return key;
}

CReceivedLedger::CReceivedLedger(QString dataSource) : m_dataSource(std::move(dataSource)) {}

QString CReceivedLedger::Entry(const QString &imsi, const ReceivedKey &key)
{
    return imsi + '|' + key.sender + '|' + key.timeStamp + '|' + key.digest;
}

QString CReceivedLedger::Open(const QString &imsi, const QDateTime &now)
{
    // IMSI, Sender, TimeStamp and Digest are named as the columns that identify a row, and
    // HandedOn is kept for pruning.
    const auto created = Database::EnsureSchema(
        m_dataSource,
        {Schema::CreateTable(m_dataSource, {Table,
                                            {{"IMSI", ColumnKind::Text, 20},
                                             {"Sender", ColumnKind::Text, SenderLength},
                                             {"TimeStamp", ColumnKind::Text, 14},
                                             {"Digest", ColumnKind::Text, 40},
                                             {"HandedOn", ColumnKind::DateTime}},
                                            {"IMSI", "Sender", "TimeStamp", "Digest"}})});
    // On failure nothing is loaded, and the ledger holds only what Remember and Note add later.
    if (!created)
        return created.error;
    std::map<QString, QDateTime> loaded;
    // Only rows for this IMSI handed on within KeepDays before now are loaded; other SIMs load
    // theirs in their own Open.
    const auto read = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ? AND %4 >= ?")
            .arg(Schema::Quote("Sender"), Schema::Quote("TimeStamp"), Schema::Quote("Digest"),
                 Schema::Quote("HandedOn"), Schema::Quote(Table), Schema::Quote("IMSI")),
        {imsi, Database::ToDb(now.addDays(-KeepDays))}, [&](const QSqlQuery &row) {
            // The columns come in the field order of ReceivedKey: sender, timeStamp, digest.
            const ReceivedKey key{row.value(0).toString(), row.value(1).toString(),
                                  row.value(2).toString()};
            loaded[Entry(imsi, key)] = Database::DateFromDb(row.value(3));
            return true;
        });
    if (!read)
        return read.error;
    // Rows are gathered into a local map first, so the lock covers only the merge and not the
    // query; insert leaves entries already in memory as they were.
    std::lock_guard lock(m_lock);
    m_handedOn.insert(loaded.begin(), loaded.end());
    return {};
}

bool CReceivedLedger::Contains(const QString &imsi, const ReceivedKey &key) const
{
    std::lock_guard lock(m_lock);
    return m_handedOn.count(Entry(imsi, key)) != 0;
}

QString CReceivedLedger::Remember(const QString &imsi, const ReceivedKey &key,
                                  const QDateTime &handedOn)
{
    {
        std::lock_guard lock(m_lock);
        // emplace fails when the entry is already known; then nothing is written and the result is
        // empty, so a duplicate is neither an error nor a second row.
        if (!m_handedOn.emplace(Entry(imsi, key), handedOn).second)
            return {};
    }
    // The row is written outside the lock. If the write fails, the entry stays in memory, so the
    // message is still skipped while this ledger lives.
    const auto written = Write(imsi, key, handedOn);
    return written ? QString() : written.error;
}

vexa::platform::SqlResult CReceivedLedger::Write(const QString &imsi, const ReceivedKey &key,
                                                 const QDateTime &handedOn) const
{
    // An entry past the keeping time that was not removed yet gives way to the new one.
    const auto removed = Database::Exec(
        m_dataSource,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ? AND %4 = ? AND %5 = ?")
            .arg(Schema::Quote(Table), Schema::Quote("IMSI"), Schema::Quote("Sender"),
                 Schema::Quote("TimeStamp"), Schema::Quote("Digest")),
        {imsi.left(20), key.sender, key.timeStamp, key.digest});
    // A failed delete is returned as it is, and no insert is tried.
    if (!removed)
        return removed;
    return Database::Exec(
        m_dataSource,
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, ?)")
            .arg(Schema::Quote(Table), Schema::Quote("IMSI"), Schema::Quote("Sender"),
                 Schema::Quote("TimeStamp"), Schema::Quote("Digest"), Schema::Quote("HandedOn")),
        {imsi.left(20), key.sender, key.timeStamp, key.digest, Database::ToDb(handedOn)});
}

void CReceivedLedger::Note(const QString &imsi, const ReceivedKey &key, const QDateTime &handedOn)
{
    std::lock_guard lock(m_lock);
    // An entry already present keeps its earlier time.
    m_handedOn.emplace(Entry(imsi, key), handedOn);
}

QString CReceivedLedger::Forget(const QDateTime &before)
{
    {
        std::lock_guard lock(m_lock);
        // erase returns the following iterator, so the loop advances in both branches.
        for (auto it = m_handedOn.begin(); it != m_handedOn.end();)
            it = it->second < before ? m_handedOn.erase(it) : std::next(it);
    }
    // The table delete is not limited to one IMSI, so it also drops rows that no Open has loaded.
    const auto deleted = Database::Exec(m_dataSource,
                                        QStringLiteral("DELETE FROM %1 WHERE %2 < ?")
                                            .arg(Schema::Quote(Table), Schema::Quote("HandedOn")),
                                        {Database::ToDb(before)});
    return deleted ? QString() : deleted.error;
}

} // namespace vexa::modem
