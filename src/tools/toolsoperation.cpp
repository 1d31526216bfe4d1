/*
 * Wraps one tools database operation on the main source. The constructor takes the global database
 * lock, checks the connection and, for writes, opens a transaction under the tools' lock name.
 * Exec, Select, Highest and NextID then run statements and record the first failure text. Finish
 * commits the work or gives the engine's failure code. The destructor rolls back whatever was not
 * committed, releases the lock and only then logs and posts any failure.
 */
#include "toolsoperation.h"

#include "platform/notifier.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

using vexa::platform::Database;
using vexa::platform::Schema;

// The lock is taken in the initializer list, so it is held even when the connection or the
// transaction fails, and it is held until the destructor.
CToolsOperation::CToolsOperation(int failureCode, Kind kind)
    : m_failureCode(failureCode), m_lock(CResourceHandler::GetInstance()->LockDatabase())
{
    QString error;
    if (!Database::Connection(Source(), &error).isOpen()) {
        Failed(error);
        return;
    }
    if (kind == Writes) {
        m_transaction.emplace(Source(), LockName());
        if (!m_transaction->IsActive()) {
            Failed(m_transaction->Error());
            return;
        }
    }
    // m_open becomes true only here. After a failed construction every statement method returns
    // false without touching the database.
    m_open = true;
}

CToolsOperation::~CToolsOperation()
{
    m_transaction.reset(); // rolls back what was not committed
    m_lock.unlock();       // the user is told with no lock held
    if (m_error.isEmpty())
        return;
    CResourceHandler::GetInstance()->Log(CDebugTool::Critical,
                                         QStringLiteral("Tools database: %1").arg(m_error));
    vexa::platform::Notifier::Post(m_error);
}

void CToolsOperation::Failed(const QString &error)
{
    m_open = false;
    // The first failure is the cause; what fails after it only follows from it.
    if (m_error.isEmpty())
        m_error = error.isEmpty() ? QStringLiteral("The database refused the operation") : error;
}

bool CToolsOperation::Exec(const QString &sql, const QVariantList &values)
{
    if (!m_open)
        return false;
    const auto result = Database::Exec(Source(), sql, values);
    if (!result)
        Failed(result.error);
    return result.ok;
}

bool CToolsOperation::Select(const QString &sql, const QVariantList &values,
                             const std::function<bool(const QSqlQuery &)> &onRow)
{
    if (!m_open)
        return false;
    const auto result = Database::Select(Source(), sql, values, onRow);
    if (!result)
        Failed(result.error);
    return result.ok;
}

bool CToolsOperation::Highest(const QString &table, const QString &column, qint32 &value)
{
    // Set before the query. An empty table, where MAX yields NULL, and a failed query both leave
    // 0.
    value = 0;
    return Select(
        QStringLiteral("SELECT MAX(%1) FROM %2").arg(Schema::Quote(column), Schema::Quote(table)),
        {}, [&](const QSqlQuery &row) {
            value = row.value(0).toInt();
            // Only the single aggregate row is wanted, so the walk stops after it.
            return false;
        });
}

bool CToolsOperation::NextID(const QString &table, const QString &keyColumn, qint32 counter,
                             qint32 &id)
{
    if (!m_open)
        return false;
    qint64 next = 0;
    const auto result
        = vexa::platform::SerialisedWrite::NextId(Source(), table, keyColumn, next, counter);
    if (!result) {
        Failed(result.error);
        return false;
    }
    id = static_cast<qint32>(next);
    return true;
}

int CToolsOperation::Finish(bool ok)
{
    // A second Finish commits nothing. It returns 0 only when ok is passed and the operation is
    // still open, so after a failed commit it keeps returning the failure code.
    if (m_finished)
        return ok && m_open ? 0 : m_failureCode;
    m_finished = true;
    if (!ok || !m_open) {
        m_transaction.reset();
        return m_failureCode;
    }
    // A Reads operation has no transaction and reaches 0 straight away.
    if (m_transaction) {
        const auto committed = m_transaction->Commit();
        m_transaction.reset();
        if (!committed) {
            Failed(committed.error);
            return m_failureCode;
        }
    }
    return 0;
}

QString CToolsOperation::LockName()
{
    return QStringLiteral("Vexa tools");
}

QString CToolsOperation::Source()
{
    return QString::fromLatin1(Database::MainSource);
}

QString CToolsOperation::TableOrder()
{
    return Schema::InsertionOrder(Source());
}

QString CToolsOperation::FirstRowWhere(const QString &table, const QString &keyColumn)
{
    const QString order = TableOrder();
    // The order expression fills both %1 places. Exactly one value must be bound, and it is
    // compared with keyColumn.
    return QStringLiteral("%1 = (SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1)")
        .arg(order, Schema::Quote(table), Schema::Quote(keyColumn));
}
