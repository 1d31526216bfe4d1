/*
 * Keeps the two records of each hand-over: a row in the main database's record table, holding the
 * row's ItemID, Mobile and MsgContent, and a mark row in the extension database keyed by the
 * hand-over ID. Create builds both tables, and Record and Mark each write one record inside their
 * caller's transaction. FindUnmarked looks up a row's records and checks each against the mark
 * table, and Forget removes a record and then its mark. Records are matched to a row on ItemID,
 * Mobile and MsgContent together.
 */
#include "externalhandover.h"

#include "platform/clock.h"

#include <QSqlQuery>
#include <QUuid>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

QString Source()
{
    return QString::fromLatin1(Database::MainSource);
}

QString ExtSource()
{
    return QString::fromLatin1(Database::ExtSource);
}

QString Quoted()
{
    return Schema::Quote(QString::fromLatin1(CExternalHandOver::Table));
}

QString QuotedMarks()
{
    return Schema::Quote(QString::fromLatin1(CExternalHandOver::MarkTable));
}

// These three columns together tell whether a record belongs to a row; RowKey gives their values
// in the same order.
const QString kSameRow = QStringLiteral("\"ItemID\" = ? AND \"Mobile\" = ? AND \"MsgContent\" = ?");

QVariantList RowKey(const CExtRecord &record)
{
    return {record.ItemID, record.Mobile, record.MsgContent};
}

SqlResult IsMarked(const QString &handOverID, bool &marked)
{
    marked = false;
    return Database::Select(
        ExtSource(), QStringLiteral("SELECT 1 FROM %1 WHERE \"HandOverID\" = ?").arg(QuotedMarks()),
        {handOverID}, [&](const QSqlQuery &) {
            // Any row with this ID sets marked; returning false stops after the first.
            marked = true;
            return false;
        });
}

} // namespace

vexa::platform::TableSpec CExternalHandOver::Spec()
{
    return {QString::fromLatin1(Table),
            {{"ItemID", ColumnKind::Integer, 0, true},
             {"Mobile", ColumnKind::LongText},
             {"MsgContent", ColumnKind::LongText},
             {"Queued", ColumnKind::DateTime},
             {"HandOverID", ColumnKind::Text, 64}},
            {}};
}

vexa::platform::TableSpec CExternalHandOver::MarkSpec()
{
    return {QString::fromLatin1(MarkTable),
            {{"HandOverID", ColumnKind::Text, 64, true}, {"Marked", ColumnKind::DateTime}},
            {"HandOverID"}};
}

SqlResult CExternalHandOver::Create()
{
    // The main database is set up first, and a failure there ends the call, so the mark table is
    // made only after the record table, its added columns and its ItemID index.
    const SqlResult records = Database::EnsureSchema(
        Source(), QStringList{Schema::CreateTable(Source(), Spec())}
                      << Schema::AddMissingColumns(Source(), Spec())
                      << Schema::CreateIndex(QString::fromLatin1(Table),
                                             QStringLiteral("ExternalHandOverByItem"), {"ItemID"}));
    if (!records)
        return records;
    return Database::EnsureSchema(ExtSource(), {Schema::CreateTable(ExtSource(), MarkSpec())});
}

QString CExternalHandOver::NewID()
{
    // A random UUID in its 36-character form without braces, which fits the 64-character
    // HandOverID columns.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

SqlResult CExternalHandOver::Record(const CExtRecord &record, const QString &handOverID)
{
    // Queued takes the clock's time at the call. The values follow the column list: the three
    // row-key values, then the time, then the ID.
    return Database::Exec(Source(),
                          QStringLiteral("INSERT INTO %1 (\"ItemID\", \"Mobile\", \"MsgContent\", "
                                         "\"Queued\", \"HandOverID\") VALUES (?, ?, ?, ?, ?)")
                              .arg(Quoted()),
                          RowKey(record)
                              << Database::ToDb(vexa::platform::Clock::Now()) << handOverID);
}

SqlResult CExternalHandOver::Mark(const QString &handOverID)
{
    return Database::Exec(
        ExtSource(),
        QStringLiteral("INSERT INTO %1 (\"HandOverID\", \"Marked\") VALUES (?, ?)")
            .arg(QuotedMarks()),
        {handOverID, Database::ToDb(vexa::platform::Clock::Now())});
}

SqlResult CExternalHandOver::FindUnmarked(const CExtRecord &record, bool &found,
                                          QString &handOverID)
{
    found = false;
    QStringList recorded;
    const SqlResult read = Database::Select(
        Source(), QStringLiteral("SELECT \"HandOverID\" FROM %1 WHERE %2").arg(Quoted(), kSameRow),
        RowKey(record), [&](const QSqlQuery &row) {
            // Every matching ID is gathered before any is checked, so the checks and removals
            // below run only after the select has ended.
            recorded << row.value(0).toString();
            return true;
        });
    if (!read)
        return read;
    for (const QString &id : std::as_const(recorded)) {
        // A record of an earlier version has no ID and no mark: it is taken as unmarked, as that
        // version took it.
        bool marked = false;
        if (!id.isEmpty()) {
            if (const SqlResult looked = IsMarked(id, marked); !looked)
                return looked;
        }
        // The first unmarked record wins. With records A (marked) and B (unmarked) in that order,
        // A is removed and B's ID is returned; records after B are not looked at.
        if (!marked) {
            found = true;
            handOverID = id;
            return read;
        }
        // A marked record answered for an earlier row, so it and its mark are removed before the
        // next ID is checked. A failed removal ends the call with its error.
        if (const SqlResult forgotten = Forget(record, id); !forgotten)
            return forgotten;
    }
    // With no unmarked record, found stays false and handOverID is left as it was.
    return read;
}

SqlResult CExternalHandOver::Forget(const CExtRecord &record, const QString &handOverID)
{
    // A record without an ID can only be picked out by its row key and a NULL HandOverID; a record
    // with an ID is removed by the ID alone.
    const SqlResult removed
        = handOverID.isEmpty()
              ? Database::Exec(Source(),
                               QStringLiteral("DELETE FROM %1 WHERE %2 AND \"HandOverID\" IS NULL")
                                   .arg(Quoted(), kSameRow),
                               RowKey(record))
              : Database::Exec(
                  Source(), QStringLiteral("DELETE FROM %1 WHERE \"HandOverID\" = ?").arg(Quoted()),
                  {handOverID});
    // A record without an ID has no mark, so nothing more needs to be removed.
    if (!removed || handOverID.isEmpty())
        return removed;
    return Database::Exec(
        ExtSource(), QStringLiteral("DELETE FROM %1 WHERE \"HandOverID\" = ?").arg(QuotedMarks()),
        {handOverID});
}
