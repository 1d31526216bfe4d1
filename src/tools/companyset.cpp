/*
 * Builds the SQL for one company table, named when the object is made, and runs it through the
 * caller's CToolsOperation. The first row is the one that comes first when the table is sorted on
 * CToolsOperation::TableOrder(). SeedWhenEmpty reads that row and inserts a default row only when
 * none comes back. IncrementFirst raises the counter of that same row.
 */
#include "companyset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Schema;

vexa::platform::TableSpec CCompanySet::Spec() const
{
    return {TableName(),
            {{"CompanyID", ColumnKind::Integer},
             {"CompanyName", ColumnKind::Text},
             {"CurInvNum", ColumnKind::Integer}},
            {}};
}

QString CCompanySet::Quoted() const
{
    return Schema::Quote(TableName());
}

QString CCompanySet::FirstRow() const
{
    const QString order = CToolsOperation::TableOrder();
    // Each %1 becomes the order expression, so the condition compares a row's order value with the
    // smallest one in the table; if that value is 3, the condition holds for the row whose order
    // value is 3.
    return QStringLiteral("%1 = (SELECT %1 FROM %2 ORDER BY %1 LIMIT 1)").arg(order, Quoted());
}

bool CCompanySet::SeedWhenEmpty(CToolsOperation &op) const
{
    QString name;
    qint32 counter = 0;
    bool found = false;
    // A failed read stops before any insert, and the insert runs only when the read worked and
    // found no row. The result is that of the last statement run.
    return ReadFirst(op, name, counter, found)
           && (found
               || op.Exec(QStringLiteral("INSERT INTO %1 (\"CompanyID\", \"CompanyName\", "
                                         "\"CurInvNum\") VALUES (?, ?, ?)")
                              .arg(Quoted()),
                          {1, QString(), 1}));
}

bool CCompanySet::ReadFirst(CToolsOperation &op, QString &companyName, qint32 &curInvNum,
                            bool &found) const
{
    found = false;
    return op.Select(QStringLiteral("SELECT \"CompanyName\", \"CurInvNum\" FROM %1 ORDER BY %2 "
                                    "LIMIT 1")
                         .arg(Quoted(), CToolsOperation::TableOrder()),
                     {}, [&](const QSqlQuery &row) {
                         companyName = row.value(0).toString();
                         curInvNum = row.value(1).toInt();
                         found = true;
                         // Returning false stops the select after one row. On an empty table found
                         // stays false, and companyName and curInvNum keep what the caller passed
                         // in.
                         return false;
                     });
}

bool CCompanySet::IncrementFirst(CToolsOperation &op) const
{
    // The increment is done inside the UPDATE statement, so the counter is read and written in one
    // statement.
    return op.Exec(
        QStringLiteral("UPDATE %1 SET \"CurInvNum\" = \"CurInvNum\" + 1 WHERE ").arg(Quoted())
        + FirstRow());
}
