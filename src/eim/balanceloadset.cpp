/*
 * Reads and writes the per-SIM balance-load settings on the one data source given at construction,
 * each call going through the platform database helpers. EnsureTable has to have run before
 * ReadAll or Store can find the table. Each method returns the result's truth value and, on
 * failure, copies the driver's text into the caller's error string, which stays untouched on
 * success.
 */
#include "balanceloadset.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

const QString Table = QStringLiteral("BalanceLoad");

} // namespace

CBalanceLoadSet::CBalanceLoadSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CBalanceLoadSet::EnsureTable(QString &error) const
{
    const vexa::platform::TableSpec tableLayout{
        Table,
        {{QStringLiteral("IMSI"), ColumnKind::Text, 255},
         {QStringLiteral("Scheme"), ColumnKind::Integer},
         {QStringLiteral("QuotaBasedType"), ColumnKind::SmallInteger},
         {QStringLiteral("MaxQuota"), ColumnKind::Integer},
         {QStringLiteral("NumberRange"), ColumnKind::Text, 255}},
        {}};
    // The table and a unique index on IMSI go to EnsureSchema together; the index makes a second
    // insert of the same IMSI text fail rather than add a duplicate row.
    const SqlResult made = Database::EnsureSchema(
        m_dataSource, {Schema::CreateTable(m_dataSource, tableLayout),
                       Schema::CreateIndex(Table, QStringLiteral("BalanceLoadIMSI"),
                                           {QStringLiteral("IMSI")}, true)});
    if (!made)
        error = made.error;
    return bool(made);
}

bool CBalanceLoadSet::ReadAll(std::vector<CPerMonthQuotaTerminal> &rows, QString &error) const
{
    // Rows come back in the order Schema::InsertionOrder gives for this data source, so ReadAll's
    // order is the table's own and not sorted by IMSI.
    const SqlResult read = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT \"IMSI\", \"Scheme\", \"QuotaBasedType\", \"MaxQuota\", "
                       "\"NumberRange\" FROM %1 ORDER BY %2")
            .arg(Schema::Quote(Table), Schema::InsertionOrder(m_dataSource)),
        {}, [&rows](const QSqlQuery &row) {
            CPerMonthQuotaTerminal setting;
            setting.IMSI = row.value(0).toString();
            setting.Scheme = row.value(1).toInt();
            // The small integer is narrowed to quint8, so a stored value outside 0 to 255 wraps
            // modulo 256.
            setting.QuotaBasedType = quint8(row.value(2).toInt());
            setting.MaxQuota = row.value(3).toInt();
            setting.NumberRange = row.value(4).toString();
            rows.push_back(std::move(setting));
            return true;
        });
    if (!read)
        error = read.error;
    return bool(read);
}

bool CBalanceLoadSet::Store(const CPerMonthQuotaTerminal &setting, QString &error) const
{
    // Updated, else added, in one transaction that another program storing the same SIM waits
    // for: the table never holds two rows of one IMSI.
    const SqlResult stored = vexa::platform::SerialisedWrite::Run(m_dataSource, Table, [&] {
        // The four settings are bound in one order for both statements, with the IMSI appended
        // last, so one list fits the UPDATE's WHERE parameter and the INSERT's column order alike.
        const QVariantList settings{setting.Scheme, int(setting.QuotaBasedType), setting.MaxQuota,
                                    setting.NumberRange};
        SqlResult updated = Database::Exec(
            m_dataSource,
            QStringLiteral(
                "UPDATE %1 SET \"Scheme\" = ?, \"QuotaBasedType\" = ?, \"MaxQuota\" = ?, "
                "\"NumberRange\" = ? WHERE LOWER(\"IMSI\") = LOWER(?)")
                .arg(Schema::Quote(Table)),
            settings + QVariantList{setting.IMSI});
        // A failed UPDATE is returned as it is, and a successful one that matched a row ends here;
        // only zero rows affected falls through to the INSERT. Example: a row stored as "ABC" and
        // a setting for "abc" match through LOWER, so the row is updated, not added.
        if (!updated || updated.rowsAffected > 0)
            return updated;
        return Database::Exec(m_dataSource,
                              QStringLiteral("INSERT INTO %1 (\"Scheme\", \"QuotaBasedType\", "
                                             "\"MaxQuota\", \"NumberRange\", \"IMSI\") "
                                             "VALUES (?, ?, ?, ?, ?)")
                                  .arg(Schema::Quote(Table)),
                              settings + QVariantList{setting.IMSI});
    });
    if (!stored)
        error = stored.error;
    return bool(stored);
}
