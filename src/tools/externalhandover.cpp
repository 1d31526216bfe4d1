#include "externalhandover.h"

#include "platform/clock.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

QString Source()
{
    return QString::fromLatin1(Database::MainSource);
}

QString Quoted()
{
    return Schema::Quote(QString::fromLatin1(CExternalHandOver::Table));
}

const QString kSameRow = QStringLiteral("\"ItemID\" = ? AND \"Mobile\" = ? AND \"MsgContent\" = ?");

QVariantList RowKey(const CExtRecord &record)
{
    return {record.ItemID, record.Mobile, record.MsgContent};
}

} // namespace

vexa::platform::TableSpec CExternalHandOver::Spec()
{
    return {QString::fromLatin1(Table),
            {{"ItemID", ColumnKind::Integer, 0, true},
             {"Mobile", ColumnKind::LongText},
             {"MsgContent", ColumnKind::LongText},
             {"Queued", ColumnKind::DateTime}},
            {}};
}

SqlResult CExternalHandOver::Create()
{
    return Database::EnsureSchema(
        Source(), {Schema::CreateTable(Source(), Spec()),
                   Schema::CreateIndex(QString::fromLatin1(Table),
                                       QStringLiteral("ExternalHandOverByItem"), {"ItemID"})});
}

SqlResult CExternalHandOver::Record(const CExtRecord &record)
{
    return Database::Exec(Source(),
                          QStringLiteral("INSERT INTO %1 (\"ItemID\", \"Mobile\", \"MsgContent\", "
                                         "\"Queued\") VALUES (?, ?, ?, ?)")
                              .arg(Quoted()),
                          RowKey(record) << Database::ToDb(vexa::platform::Clock::Now()));
}

SqlResult CExternalHandOver::IsRecorded(const CExtRecord &record, bool &recorded)
{
    recorded = false;
    return Database::Select(Source(),
                            QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(Quoted(), kSameRow),
                            RowKey(record), [&](const QSqlQuery &) {
                                recorded = true;
                                return false;
                            });
}

SqlResult CExternalHandOver::Forget(const CExtRecord &record)
{
    return Database::Exec(Source(),
                          QStringLiteral("DELETE FROM %1 WHERE %2").arg(Quoted(), kSameRow),
                          RowKey(record));
}
