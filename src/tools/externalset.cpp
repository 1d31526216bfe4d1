/*
 * Reads and writes the [External] table of the extension database, one statement through Database
 * per call. SelectWaiting turns each row whose TransactType is Waiting into a CExtRecord, in
 * insertion order. Move changes a row's TransactType only while the row still has the expected
 * value. Insert adds a row and leaves ItemID for the database to number.
 */
#include "externalset.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

QString Source()
{
    return QString::fromLatin1(Database::ExtSource);
}

QString Quoted()
{
    return Schema::Quote(QString::fromLatin1(CExternalSet::Table));
}

} // namespace

vexa::platform::TableSpec CExternalSet::Spec()
{
    return {QString::fromLatin1(Table),
            {{"ItemID", ColumnKind::AutoKey},
             {"MsgContent", ColumnKind::Text},
             {"Mobile", ColumnKind::Text},
             {"TransactType", ColumnKind::SmallInteger},
             {"DateTime", ColumnKind::DateTime},
             {"DCS", ColumnKind::SmallInteger},
             {"Reserved1", ColumnKind::Text},
             {"Reserved2", ColumnKind::Text},
             {"Reserved3", ColumnKind::Text}},
            {}};
}

SqlResult CExternalSet::Create()
{
    return Database::EnsureSchema(Source(), {Schema::CreateTable(Source(), Spec())});
}

SqlResult CExternalSet::SelectWaiting(const std::function<void(CExtRecord &&)> &onRow)
{
    return Database::Select(
        Source(),
        QStringLiteral("SELECT \"ItemID\", \"MsgContent\", \"Mobile\", \"TransactType\", "
                       "\"DateTime\", \"DCS\", \"Reserved1\", \"Reserved2\", \"Reserved3\" "
                       "FROM %1 WHERE \"TransactType\" = ? ORDER BY %2")
            .arg(Quoted(), Schema::InsertionOrder(Source())),
        {int(Waiting)}, [&](const QSqlQuery &row) {
            CExtRecord record;
            record.ItemID = row.value(0).toInt();
            record.MsgContent = row.value(1).toString();
            record.Mobile = row.value(2).toString();
            record.TransactType = static_cast<quint8>(row.value(3).toUInt());
            record.DateTime = Database::DateFromDb(row.value(4));
            // A value no byte holds is kept out of range rather than wrapped into 0 to 4.
            const int dcs = row.value(5).toInt();
            // For example 300 or -1 becomes 255, which is above every message type; a plain cast
            // would turn 260 into 4.
            record.DCS = dcs >= 0 && dcs <= 255 ? quint8(dcs) : quint8(255);
            record.Reserved1 = row.value(6).toString();
            record.Reserved2 = row.value(7).toString();
            record.Reserved3 = row.value(8).toString();
            onRow(std::move(record));
            return true;
        });
}

SqlResult CExternalSet::Move(qint32 itemID, quint8 from, quint8 to, bool &moved)
{
    // The current TransactType is part of the condition, so the update happens only if the row
    // still has from; a row another program has already moved matches nothing.
    SqlResult result = Database::Exec(
        Source(),
        QStringLiteral("UPDATE %1 SET \"TransactType\" = ? WHERE \"ItemID\" = ? AND "
                       "\"TransactType\" = ?")
            .arg(Quoted()),
        {int(to), itemID, int(from)});
    // moved needs both a successful statement and at least one changed row. A missing ItemID, or a
    // row no longer in from, gives ok with moved false.
    moved = result.ok && result.rowsAffected > 0;
    return result;
}

SqlResult CExternalSet::Insert(const CExtRecord &record)
{
    // ItemID and the Reserved columns are not written: the database numbers ItemID.
    return Database::Exec(Source(),
                          QStringLiteral("INSERT INTO %1 (\"MsgContent\", \"Mobile\", "
                                         "\"TransactType\", \"DateTime\", \"DCS\") "
                                         "VALUES (?, ?, ?, ?, ?)")
                              .arg(Quoted()),
                          {record.MsgContent, record.Mobile, int(record.TransactType),
                           Database::ToDb(record.DateTime), int(record.DCS)});
}
