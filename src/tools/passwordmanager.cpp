#include "passwordmanager.h"

#include "core/debugtool.h"
#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "platform/random.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QSqlRecord>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SerialisedWrite;
using vexa::platform::TableSpec;

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int Iterations = 100000;
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;

QByteArray Derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, KeyBytes);
}

// Compares without stopping at the first difference, so the time taken says nothing about how
// much of a guess was right.
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QString InsertSql()
{
    return QStringLiteral("INSERT INTO \"Password\" (\"PasswordID\", \"Password\") VALUES (?, ?)");
}

} // namespace

bool CPasswordManager::CreateTable()
{
    const QString source = QString::fromLatin1(Database::MainSource);
    const TableSpec table{QStringLiteral("Password"),
                          {{QStringLiteral("PasswordID"), ColumnKind::Integer},
                           {QStringLiteral("Password"), ColumnKind::Text, 255}},
                          {QStringLiteral("PasswordID")}};
    if (!Database::EnsureSchema(source, {Schema::CreateTable(source, table)}))
        return false;
    // A driver that cannot list the columns gives an empty record: the table is then taken as
    // it is, and reading it tells.
    const QSqlRecord columns
        = Database::Connection(source).record(Schema::Quote(QStringLiteral("Password")));
    return columns.isEmpty() || columns.indexOf(QStringLiteral("PasswordID")) >= 0 || AddRowKey();
}

// An older database keeps the passwords in a table of one column. Unread, its store would let
// every password through; so the rows are numbered in table order, the order that gives each
// password its index, and keep their values (clear text is hashed on first use).
bool CPasswordManager::AddRowKey()
{
    vexa::platform::Transaction transaction(Database::MainSource);
    QVariantList passwords;
    if (!transaction.IsActive()
        || !Database::Select(Database::MainSource,
                             QStringLiteral("SELECT \"Password\" FROM \"Password\""), {},
                             [&passwords](const QSqlQuery &query) {
                                 passwords << query.value(0);
                                 return true;
                             })
        || !Database::Exec(
            Database::MainSource,
            QStringLiteral("ALTER TABLE \"Password\" ADD COLUMN \"PasswordID\" INTEGER"))
        || !Database::Exec(Database::MainSource, QStringLiteral("DELETE FROM \"Password\"")))
        return false;
    for (qsizetype i = 0; i < passwords.size(); ++i)
        if (!Database::Exec(Database::MainSource, InsertSql(), {i + 1, passwords[i]}))
            return false;
    return transaction.Commit().ok;
}

// Stored form: pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>
QString CPasswordManager::Hash(const QString &password)
{
    QByteArray salt(SaltBytes, '\0');
    for (char &byte : salt)
        byte = static_cast<char>(vexa::platform::Random::Bounded(256));
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Scheme)
        .arg(Iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(Derive(password, salt, Iterations).toBase64()));
}

bool CPasswordManager::IsHashed(const QString &stored)
{
    return stored.startsWith(Scheme + QLatin1Char('$'));
}

bool CPasswordManager::Matches(const QString &stored, const QString &password)
{
    if (!IsHashed(stored))
        return ConstantTimeEquals(stored.toUtf8(), password.toUtf8());
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.size() == 4 ? parts[1].toInt(&ok) : 0;
    if (!ok || iterations <= 0)
        return false; // a damaged hash matches nothing
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    return ConstantTimeEquals(Derive(password, salt, iterations), key);
}

// Tells of an unreadable table once the store's lock is released: declared before the lock, it
// outlives it.
struct CPasswordManager::UnreadableNotice
{
    bool due = false;
    ~UnreadableNotice()
    {
        if (!due)
            return;
        const QString text = QStringLiteral(
            "The access passwords cannot be read from the database, so every password is "
            "refused until they can be read.");
        CResourceHandler::GetInstance()->Log(CDebugTool::Critical, text);
        vexa::platform::Notifier::Post(text);
    }
};

int CPasswordManager::LoadPasswords()
{
    UnreadableNotice notice;
    std::lock_guard lock(m_lock);
    return LoadLocked(notice);
}

int CPasswordManager::LoadLocked(UnreadableNotice &notice)
{
    std::vector<Row> rows;
    const auto result = Database::Select(
        Database::MainSource,
        QStringLiteral("SELECT \"PasswordID\", \"Password\" FROM \"Password\" ORDER BY "
                       "\"PasswordID\""),
        {}, [&rows](const QSqlQuery &query) {
            rows.push_back({query.value(0).toLongLong(), query.value(1).toString()});
            return true;
        });
    if (!result) {
        // An empty list would let every password through: the checks fail instead, until the
        // table can be read. The user hears of it once, the log at every try.
        notice.due = !std::exchange(m_unreadableTold, true);
        if (!notice.due)
            CResourceHandler::GetInstance()->Log(
                CDebugTool::Attention,
                QStringLiteral("The access passwords still cannot be read: password refused"));
        return DatabaseError;
    }
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    m_loaded = true;
    return Ok;
}

bool CPasswordManager::Loaded(UnreadableNotice &notice)
{
    return m_loaded || LoadLocked(notice) == Ok;
}

int CPasswordManager::CheckPassword(const QString &password, quint8 index)
{
    UnreadableNotice notice;
    std::lock_guard lock(m_lock);
    if (!Loaded(notice))
        return 0;
    if (index >= m_rows.size())
        return 1;
    const QString stored = m_rows[index].stored;
    if (!Matches(stored, password))
        return 0;
    if (!IsHashed(stored))
        Rewrite(index, Hash(password)); // if this fails the row stays readable as before
    return 1;
}

bool CPasswordManager::HasPassword(quint8 index)
{
    UnreadableNotice notice;
    std::lock_guard lock(m_lock);
    return !Loaded(notice) || index < m_rows.size();
}

int CPasswordManager::ChangePassword(const QString &oldPassword, const QString &newPassword,
                                     quint8 index)
{
    UnreadableNotice notice;
    std::lock_guard lock(m_lock);
    if (!Loaded(notice))
        return DatabaseError;
    if (index < m_rows.size()) {
        if (!Matches(m_rows[index].stored, oldPassword))
            return WrongOldPassword;
        return Rewrite(index, Hash(newPassword)) ? Ok : DatabaseError;
    }
    // Appended: the new password's index is the list's length, whatever index was asked for.
    // Numbered in the database, so a program on another PC adding one at once gets another ID.
    const QString source = QString::fromLatin1(Database::MainSource);
    Row row{0, Hash(newPassword)};
    const auto added = SerialisedWrite::InsertNumbered(
        source, QStringLiteral("Password"), QStringLiteral("PasswordID"), 0,
        [&](qint64 id) {
            return Database::Exec(source, InsertSql(), {id, row.stored});
        },
        &row.id);
    if (!added)
        return DatabaseError;
    m_rows.push_back(row);
    return Ok;
}

bool CPasswordManager::Rewrite(int position, const QString &stored)
{
    Row &row = m_rows[position];
    const auto result = Database::Exec(
        Database::MainSource,
        QStringLiteral("UPDATE \"Password\" SET \"Password\" = ? WHERE \"PasswordID\" = ?"),
        {stored, row.id});
    if (!result || result.rowsAffected != 1)
        return false;
    row.stored = stored;
    return true;
}
