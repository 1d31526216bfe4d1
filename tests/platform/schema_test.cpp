// Tables made from column kinds rather than driver type names: what makes one engine's table
// work on SQLite and on a PostgreSQL server alike, and what "insertion order" means on each.
#include "platform/database.h"
#include "platform/recordingprintcanvas.h"
#include "platform/schema.h"
#include "support/backend.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace vexa::platform;

namespace {

// Every test in this file works on the main data source.
const QString kMain = Database::MainSource;

TEST(Schema, QuotesIdentifiersAndDoublesQuotes)
{
    // The quotes let a name that is a keyword, or that holds a space, stand as one identifier.
    EXPECT_EQ(Schema::Quote("Date"), "\"Date\"");
    EXPECT_EQ(Schema::Quote("Patient Name"), "\"Patient Name\"");
    // An embedded quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
    EXPECT_EQ(Schema::Quote("a\"b"), "\"a\"\"b\"");
}

using SchemaOnBackend = vexa::test::BackendTest;
// Each TEST_P of SchemaOnBackend below runs once on each backend this instantiates, so one body
// checks SQLite and PostgreSQL alike.
VEXA_INSTANTIATE_ON_BACKENDS(SchemaOnBackend);

TEST_P(SchemaOnBackend, ATableKeepsInsertionOrderAndNumbersItsAutoKey)
{
    // Columns are given by kind, not by type name, so CreateTable can pick each engine's own type.
    // The 50 on Name is its text length.
    const TableSpec table{"Account Item",
                          {{"ItemID", ColumnKind::AutoKey},
                           {"Date", ColumnKind::DateTime},
                           {"Name", ColumnKind::Text, 50},
                           {"Note", ColumnKind::LongText},
                           {"Amount", ColumnKind::Double}},
                          {}};
    // The index goes in the same EnsureSchema call as its table, after it, since it needs the
    // table to exist.
    ASSERT_TRUE(Database::EnsureSchema(
        kMain, {Schema::CreateTable(kMain, table),
                Schema::CreateIndex("Account Item", "AccountItemByDate", {"Date"})}));
    // Made twice: IF NOT EXISTS.
    ASSERT_TRUE(Database::Exec(kMain, Schema::CreateTable(kMain, table)));
    // Names go in as b, a, c, out of alphabetical order, so a sort by name would give a wrong
    // result that the check below would catch.
    for (const char *name : {"b", "a", "c"})
        ASSERT_TRUE(Database::Exec(
            kMain, "INSERT INTO \"Account Item\" (\"Name\", \"Amount\") VALUES (?, ?)",
            {QString(name), 1.5}));
    QStringList names;
    QList<qlonglong> ids;
    // InsertionOrder gives this backend's ORDER BY expression; it is the only ordering this query
    // asks for.
    ASSERT_TRUE(Database::Select(kMain,
                                 "SELECT \"ItemID\", \"Name\" FROM \"Account Item\" ORDER BY "
                                     + Schema::InsertionOrder(kMain),
                                 {}, [&](const QSqlQuery &q) {
                                     ids << q.value(0).toLongLong();
                                     names << q.value(1).toString();
                                     return true;
                                 }));
    EXPECT_EQ(names, QStringList({"b", "a", "c"}));
    // No insert names ItemID, yet the AutoKey column numbers the rows 1, 2, 3 in the order they
    // went in.
    EXPECT_EQ(ids, QList<qlonglong>({1, 2, 3}));
}

// A table an earlier version made gains the columns it lacks, its rows kept (the new column
// empty in them); a table that has them all, or none yet, is left alone.
TEST_P(SchemaOnBackend, AnOldTableGainsItsMissingColumnsAndKeepsItsRows)
{
    TableSpec table{"Log Row", {{"RowID", ColumnKind::Integer}, {"Text", ColumnKind::Text}}, {}};
    // AddMissingColumns creates nothing; with no table there is nothing to add to.
    EXPECT_TRUE(Schema::AddMissingColumns(kMain, table).isEmpty()) << "no table yet";
    ASSERT_TRUE(Database::Exec(kMain, Schema::CreateTable(kMain, table)));
    ASSERT_TRUE(Database::Exec(kMain, "INSERT INTO \"Log Row\" (\"RowID\", \"Text\") VALUES (?, ?)",
                               {1, QString("old")}));

    table.columns.push_back({"Reason", ColumnKind::LongText});
    table.columns.push_back({"Tries", ColumnKind::Integer});
    // The table has RowID and Text, and the spec now adds Reason and Tries, so two statements come
    // back, one per column.
    const QStringList upgrade = Schema::AddMissingColumns(kMain, table);
    ASSERT_EQ(upgrade.size(), 2) << upgrade.join("; ").toStdString();
    ASSERT_TRUE(Database::EnsureSchema(kMain, upgrade));
    // Once the columns exist, asking again yields nothing, so repeating the upgrade is harmless.
    EXPECT_TRUE(Schema::AddMissingColumns(kMain, table).isEmpty()) << "upgraded once only";

    ASSERT_TRUE(Database::Exec(kMain,
                               "INSERT INTO \"Log Row\" (\"RowID\", \"Text\", \"Reason\", "
                               "\"Tries\") VALUES (?, ?, ?, ?)",
                               {2, QString("new"), QString("unconfirmed"), 3}));
    QStringList rows;
    ASSERT_TRUE(Database::Select(
        kMain, "SELECT \"Text\", \"Reason\", \"Tries\" FROM \"Log Row\" ORDER BY \"RowID\"", {},
        [&](const QSqlQuery &q) {
            // A null Tries is written as "null" so it differs from an empty one; a null Reason
            // reads as an empty string.
            rows << q.value(0).toString() + "|" + q.value(1).toString() + "|"
                        + (q.value(2).isNull() ? "null" : q.value(2).toString());
            return true;
        }));
    // The old row keeps its Text, and both new columns are empty in it: "old||null".
    EXPECT_EQ(rows, QStringList({"old||null", "new|unconfirmed|3"}));
}

TEST(PrintCanvas, RecordsTextsWithTheirFontAndPage)
{
    RecordingPrintCanvas canvas;
    // The font's second and third values are its height and weight, as the checks below read them
    // back.
    canvas.SetFont({"Arial", 95, 700});
    canvas.DrawText(100, 0, "Title");
    ASSERT_TRUE(canvas.NewPage());
    canvas.SetFont({"Arial", 80});
    canvas.DrawText(2100, 6200, "-- Page 2 --");
    // One NewPage after the first page makes two, and TextsOnPage counts pages from 0.
    EXPECT_EQ(canvas.PageCount(), 2);
    ASSERT_EQ(canvas.TextsOnPage(0).size(), 1);
    EXPECT_EQ(canvas.TextsOnPage(0)[0].font.weight, 700);
    const auto second = canvas.TextsOnPage(1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].text, "-- Page 2 --");
    EXPECT_EQ(second[0].x, 2100);
    EXPECT_EQ(second[0].font.height, 80);
}

} // namespace
