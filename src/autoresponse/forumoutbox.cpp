/*
 * Keeps the forum requests still to be sent as rows of SMSForumOutbox in the main data source;
 * EnsureTable has to have created the table before Add or Take is called. Add inserts the host,
 * the URL and the current time, with no transaction of its own. Take runs as one serialised write,
 * locked on the table name: it reads the row with the lowest RequestID and deletes it in the same
 * write, so requests come out lowest ID first and a row is read and removed together or not at
 * all.
 */
#include "forumoutbox.h"

#include "platform/clock.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SqlResult;

namespace {

const QString Source = QString::fromLatin1(Database::MainSource);
const QString Table = QStringLiteral("SMSForumOutbox");

} // namespace

SqlResult CForumOutbox::EnsureTable()
{
    return Database::EnsureSchema(Source,
                                  {Schema::CreateTable(Source, {Table,
                                                                {{"RequestID", ColumnKind::AutoKey},
                                                                 {"Host", ColumnKind::Text, 255},
                                                                 {"Url", ColumnKind::LongText},
                                                                 {"Queued", ColumnKind::DateTime}},
                                                                {}})});
}

SqlResult CForumOutbox::Add(const Request &request)
{
    // The URL bytes are stored as Latin-1 text and turned back with toLatin1 in Take, which maps
    // each character back to the same byte.
    return Database::Exec(Source,
                          QStringLiteral("INSERT INTO \"SMSForumOutbox\" (\"Host\", \"Url\", "
                                         "\"Queued\") VALUES (?, ?, ?)"),
                          {request.host, QString::fromLatin1(request.url),
                           Database::ToDb(vexa::platform::Clock::Now())});
}

SqlResult CForumOutbox::Take(Request &request, bool &found)
{
    return vexa::platform::SerialisedWrite::Run(Source, Table, [&] {
        // Reset on every run of the write, so it is false unless a row was read in this run.
        found = false;
        qlonglong id = 0;
        const SqlResult read = Database::Select(
            Source,
            QStringLiteral("SELECT \"RequestID\", \"Host\", \"Url\" FROM \"SMSForumOutbox\" "
                           "ORDER BY \"RequestID\" LIMIT 1"),
            {}, [&](const QSqlQuery &row) {
                found = true;
                id = row.value(0).toLongLong();
                request.host = row.value(1).toString();
                request.url = row.value(2).toString().toLatin1();
                return false;
            });
        // A failed read, or an empty table, returns without deleting anything.
        if (!read || !found)
            return read;
        return Database::Exec(
            Source, QStringLiteral("DELETE FROM \"SMSForumOutbox\" WHERE \"RequestID\" = ?"), {id});
    });
}
