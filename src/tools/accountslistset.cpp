/*
 * Turns the three names given to a list set into SQL: quoted key and text columns, a two-column
 * table layout, and read, insert, update and delete statements run through the caller's operation.
 */
#include "accountslistset.h"

#include "toolsoperation.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Schema;

QString CAccountsListSet::Key() const
{
    return Schema::Quote(QString::fromLatin1(m_keyColumn));
}

QString CAccountsListSet::Text() const
{
    return Schema::Quote(QString::fromLatin1(m_textColumn));
}

vexa::platform::TableSpec CAccountsListSet::Spec() const
{
    return {
        TableName(),
        {{KeyColumn(), ColumnKind::Integer}, {QString::fromLatin1(m_textColumn), ColumnKind::Text}},
        {}};
}

bool CAccountsListSet::ReadAll(CToolsOperation &op,
                               const std::function<void(CAccountsType &&)> &onEntry) const
{
    // Rows come back key first, then text, in table order, and are handed on one by one.
    return op.Select(
        QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
            .arg(Key(), Text(), Schema::Quote(TableName()), CToolsOperation::TableOrder()),
        {}, [&](const QSqlQuery &row) {
            onEntry({row.value(0).toInt(), row.value(1).toString()});
            return true;
        });
}

bool CAccountsListSet::Insert(CToolsOperation &op, qint32 id, const QString &text) const
{
    return op.Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                       .arg(Schema::Quote(TableName()), Key(), Text()),
                   {id, text});
}

bool CAccountsListSet::UpdateFirst(CToolsOperation &op, qint32 id, const QString &text) const
{
    // text is bound before id because the SET placeholder precedes the one inside FirstRowWhere's
    // condition.
    return op.Exec(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(Schema::Quote(TableName()), Text())
            + CToolsOperation::FirstRowWhere(TableName(), KeyColumn()),
        {text, id});
}

bool CAccountsListSet::DeleteFirst(CToolsOperation &op, qint32 id) const
{
    // Only the first row in table order with the ID is removed.
    return op.Exec(QStringLiteral("DELETE FROM %1 WHERE ").arg(Schema::Quote(TableName()))
                       + CToolsOperation::FirstRowWhere(TableName(), KeyColumn()),
                   {id});
}
