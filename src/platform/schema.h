#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::platform {

// The kinds of column the engines store. Each driver gets its own type name for a kind, so no
// engine writes a type name of one driver.
enum class ColumnKind
{
    Integer,      // 32-bit signed
    SmallInteger, // 16-bit signed
    BigInteger,   // 64-bit signed
    Text,         // bounded text, VARCHAR(length)
    LongText,     // unbounded text
    DateTime,     // local date-time; NULL for the null date
    Double,       // floating point
    AutoKey,      // 64-bit key numbered by the database when a row is written without it
};

struct Column
{
    QString name;
    ColumnKind kind = ColumnKind::Integer;
    int length = 255; // Text only
    bool notNull = false;
};

struct TableSpec
{
    QString name;
    std::vector<Column> columns;
    QStringList primaryKey; // optional; never together with an AutoKey column
};

// SQL text for tables and indexes that runs on every supported driver (SQLite, PostgreSQL).
// Reads "in insertion order" order by InsertionOrder(): rowid on SQLite; on servers every table
// made by CreateTable carries a hidden sequence column that the database numbers on insert.
class Schema
{
public:
    static constexpr const char *SequenceColumn = "VexaRowSeq";

    // "name", with any quote inside doubled.
    static QString Quote(const QString &identifier);
    static QString TypeName(const QString &dataSource, ColumnKind kind, int length = 255);
    // CREATE TABLE IF NOT EXISTS for the data source's driver.
    static QString CreateTable(const QString &dataSource, const TableSpec &table);
    // The upgrade step of a table made by an earlier version: ALTER TABLE ... ADD COLUMN for each
    // column of the TableSpec the table lacks (none when it has them all). Columns are only ever
    // added, so a table that holds rows keeps them; an added column is NULL in the old rows.
    static QStringList AddMissingColumns(const QString &dataSource, const TableSpec &table);
    // CREATE [UNIQUE] INDEX IF NOT EXISTS name ON table (columns).
    static QString CreateIndex(const QString &table, const QString &indexName,
                               const QStringList &columns, bool unique = false);
    // The ORDER BY expression that gives rows in the order they were inserted.
    static QString InsertionOrder(const QString &dataSource);
    // The same for a table another program made, which has no sequence column of ours: the
    // storage order on SQLite, else empty (no ORDER BY: the database's own order).
    static QString ForeignTableOrder(const QString &dataSource);
};

} // namespace vexa::platform
