/*
 * Reads and writes two tables of one data source: the stored message templates and the message
 * tags. Each set keeps only the data-source name and hands every statement to Database::Select or
 * Database::Exec, reporting nothing but success or failure. EnsureTable is meant to run before the
 * other calls, since they assume the table exists. Template IDs are supplied by the caller in each
 * CTemplate, and both ReadAll calls append to the vector they are given rather than replacing it.
 */
#include "templatetables.h"

#include "platform/database.h"
#include "platform/schema.h"
#include "tablehelpers.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::TableSpec;

CTemplateSet::CTemplateSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

bool CTemplateSet::EnsureTable(QString *error) const
{
    // The column order here matches the order ReadAll selects and Insert binds, so row.value(0),
    // (1) and (2) line up with ID, name and text.
    const TableSpec table{QStringLiteral("Template"),
                          {{QStringLiteral("TemplateID"), ColumnKind::Integer},
                           {QStringLiteral("TemplateName"), ColumnKind::Text},
                           {QStringLiteral("TemplateText"), ColumnKind::LongText}},
                          {}};
    // The error pointer is handed on unchanged; left at its null default, the caller gets only the
    // bool.
    return EnsureTableSchema(m_dataSource, {Schema::CreateTable(m_dataSource, table)}, error);
}

bool CTemplateSet::ReadAll(std::vector<CTemplate> &templates) const
{
    // Rows are appended to templates as they arrive, so a caller wanting only the table's contents
    // passes an empty vector; rows read before a failure stay appended even when false is
    // returned.
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT \"TemplateID\", \"TemplateName\", "
                                           "\"TemplateText\" FROM \"Template\"")
                                + InsertionOrderClause(),
                            {},
                            [&](const QSqlQuery &row) {
                                templates.emplace_back(row.value(0).toInt(),
                                                       row.value(1).toString(),
                                                       row.value(2).toString());
                                // Returning true asks for the next row, so every row is read.
                                return true;
                            })
        .ok;
}

bool CTemplateSet::Insert(const CTemplate &entry) const
{
    // Values are bound in the order of the column list, so changing one without the other puts
    // values in the wrong columns.
    return Database::Exec(m_dataSource,
                          QStringLiteral("INSERT INTO \"Template\" (\"TemplateID\", "
                                         "\"TemplateName\", \"TemplateText\") VALUES (?, ?, ?)"),
                          {entry.TemplateID, entry.TemplateName, entry.TemplateText})
        .ok;
}

bool CTemplateSet::Update(const CTemplate &entry) const
{
    // The ID is bound last because its placeholder comes after the two SET placeholders; every row
    // holding that ID gets the new name and text.
    return Database::Exec(m_dataSource,
                          QStringLiteral("UPDATE \"Template\" SET \"TemplateName\" = ?, "
                                         "\"TemplateText\" = ? WHERE \"TemplateID\" = ?"),
                          {entry.TemplateName, entry.TemplateText, entry.TemplateID})
        .ok;
}

bool CTemplateSet::Delete(int templateID) const
{
    // Removes every row with that ID, not just the first.
    return Database::Exec(m_dataSource,
                          QStringLiteral("DELETE FROM \"Template\" WHERE \"TemplateID\" = ?"),
                          {templateID})
        .ok;
}

CMsgTagSet::CMsgTagSet(QString dataSource) : m_dataSource(std::move(dataSource)) {}

// The creation statement must come before the seeding one, which reads the table. The seed is all
// or nothing: with even one row already present, for example a single custom tag, none of the
// seventeen standard rows is added.
bool CMsgTagSet::EnsureTable(QString *error) const
{
    // The standard tags go in only while the table is empty, so rows an administrator changed
    // are never overwritten. The texts are chosen not to occur in ordinary messages.
    return EnsureTableSchema(
        m_dataSource,
        {Schema::CreateTable(m_dataSource,
                             TableSpec{QStringLiteral("MsgTag"),
                                       {{QStringLiteral("MsgTagID"), ColumnKind::Integer},
                                        {QStringLiteral("MsgTag"), ColumnKind::Text},
                                        {QStringLiteral("MsgTagName"), ColumnKind::Text}},
                                       {}}),
         QStringLiteral("INSERT INTO \"MsgTag\" (\"MsgTagID\", \"MsgTag\", \"MsgTagName\") "
                        "SELECT * FROM (SELECT 1, '{Name}', 'Recipient Name' UNION ALL "
                        "SELECT 2, '{Mobile}', 'Recipient Mobile' UNION ALL "
                        "SELECT 3, '{SenderName}', 'Sender Name' UNION ALL "
                        "SELECT 4, '{SenderMobile}', 'Sender Mobile' UNION ALL "
                        "SELECT 5, '{Date}', 'Schedule Date' UNION ALL "
                        "SELECT 6, '{Time}', 'Schedule Time' UNION ALL "
                        "SELECT 7, '{ApptDate}', 'Appointment Date' UNION ALL "
                        "SELECT 8, '{ApptTime}', 'Appointment Time' UNION ALL "
                        "SELECT 9, '{ApptName}', 'Appointment Name' UNION ALL "
                        "SELECT 10, '{Remarks1}', 'Remarks 1' UNION ALL "
                        "SELECT 11, '{Remarks2}', 'Remarks 2' UNION ALL "
                        "SELECT 12, '{Remarks3}', 'Remarks 3' UNION ALL "
                        "SELECT 13, '{Remarks4}', 'Remarks 4' UNION ALL "
                        "SELECT 14, '{Remarks5}', 'Remarks 5' UNION ALL "
                        "SELECT 15, '{Serial}', 'Voucher Serial' UNION ALL "
                        "SELECT 16, '{ValidFrom}', 'Voucher Valid From' UNION ALL "
                        "SELECT 17, '{ValidTill}', 'Voucher Valid Till') AS \"Standard\" "
                        "WHERE NOT EXISTS (SELECT 1 FROM \"MsgTag\")")},
        error);
}

bool CMsgTagSet::ReadAll(std::vector<CMsgTag> &tags) const
{
    // Columns come back as ID, tag text and display name, the order they are passed to
    // emplace_back; rows are appended in table order to whatever tags already holds.
    return Database::Select(m_dataSource,
                            QStringLiteral("SELECT \"MsgTagID\", \"MsgTag\", \"MsgTagName\" FROM "
                                           "\"MsgTag\"")
                                + InsertionOrderClause(),
                            {},
                            [&](const QSqlQuery &row) {
                                tags.emplace_back(row.value(0).toInt(), row.value(1).toString(),
                                                  row.value(2).toString());
                                return true;
                            })
        .ok;
}
