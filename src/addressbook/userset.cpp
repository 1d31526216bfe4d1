/*
 * Reads and writes contacts and groups in the User, UserGrp and UserGrpMembers tables of one data
 * source, through the platform Database helpers. A contact's columns follow one fixed order, built
 * once in DataColumns. The SELECT, INSERT and UPDATE statements, DataValues and UserFromRow all
 * rely on that order, so a new column must be added to all of them together. Group membership
 * travels as text in GrpIDList, through FormatGrpIDList and ParseGrpIDList. Every method returns
 * false on a database failure, and copies the error text when an error pointer is given.
 */
#include "userset.h"

#include "grpidlist.h"
#include "platform/database.h"
#include "platform/schema.h"

#include <QSqlQuery>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::TableSpec;

namespace {

// Double quotes make each name an SQL identifier, so column names are taken exactly as written.
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The data columns of [User] in one fixed order: texts, numbers, dates, then GrpIDList.
const QStringList &DataColumns()
{
    // Built once: 25 text, 12 number and 12 date columns, then GrpIDList, for 50 names in all.
    static const QStringList columns = [] {
        QStringList list;
        for (unsigned i = 0; i < CUser::StrColumns; ++i)
            list << Quoted(CUserSet::StrColumnName(i));
        for (unsigned i = 0; i < CUser::IntColumns; ++i)
            list << Quoted(CUserSet::IntColumnName(i));
        for (unsigned i = 0; i < CUser::DateColumns; ++i)
            list << Quoted(CUserSet::DateColumnName(i));
        list << Quoted(QStringLiteral("GrpIDList"));
        return list;
    }();
    return columns;
}

QString SelectUsersSql()
{
    // UserID comes first, then the 50 data columns, which is the order UserFromRow reads them
    // back.
    return QStringLiteral("SELECT \"UserID\", %1 FROM \"User\"").arg(DataColumns().join(u", "));
}

QString InOrder(const QString &dataSource)
{
    return QStringLiteral(" ORDER BY ") + Schema::InsertionOrder(dataSource);
}

QVariantList DataValues(const CUser &user)
{
    QVariantList values;
    // The extra slot is for UserID, which Insert puts before these values and Update puts after
    // them.
    values.reserve(DataColumns().size() + 1);
    for (const QString &text : user.ContactInfoStr)
        values << text;
    for (long number : user.ContactInfoInt)
        values << qlonglong(number);
    for (const QDateTime &date : user.ContactInfoDate)
        values << Database::ToDb(date);
    values << vexa::addressbook::FormatGrpIDList(user.GrpIDs);
    return values;
}

CUser UserFromRow(const QSqlQuery &row)
{
    CUser user;
    int field = 0;
    // field walks the row in select order: 0 is UserID, 1 to 25 are texts, 26 to 37 numbers, 38 to
    // 49 dates, and 50 is GrpIDList.
    user.UserID = long(row.value(field++).toLongLong());
    for (QString &text : user.ContactInfoStr)
        text = row.value(field++).toString();
    for (long &number : user.ContactInfoInt) {
        const QVariant value = row.value(field++);
        // A NULL number becomes -1, the contact's unset value, rather than the 0 that toLongLong
        // would give.
        number = value.isNull() ? -1 : long(value.toLongLong());
    }
    for (QDateTime &date : user.ContactInfoDate)
        date = Database::DateFromDb(row.value(field++));
    user.GrpIDs = vexa::addressbook::ParseGrpIDList(row.value(field).toString());
    return user;
}

// Lets callers pass a null error pointer when they do not need the text.
void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool CUserSet::EnsureTables(QString *error) const
{
    TableSpec user{
        QStringLiteral("User"), {{QStringLiteral("UserID"), ColumnKind::Integer, 0, true}}, {}};
    for (unsigned i = 0; i < CUser::StrColumns; ++i)
        user.columns.push_back({StrColumnName(i), ColumnKind::Text, 255});
    for (unsigned i = 0; i < CUser::IntColumns; ++i)
        user.columns.push_back({IntColumnName(i), ColumnKind::Integer});
    for (unsigned i = 0; i < CUser::DateColumns; ++i)
        user.columns.push_back({DateColumnName(i), ColumnKind::DateTime});
    // Text rather than 255 characters: a contact in many groups must not lose its membership.
    user.columns.push_back({QStringLiteral("GrpIDList"), ColumnKind::LongText});
    const TableSpec groups{QStringLiteral("UserGrp"),
                           {{QStringLiteral("UserGrpName"), ColumnKind::Text, 255},
                            {QStringLiteral("Description"), ColumnKind::Text, 255},
                            {QStringLiteral("UserGrpID"), ColumnKind::Integer, 0, true}},
                           {}};
    const TableSpec members{QStringLiteral("UserGrpMembers"),
                            {{QStringLiteral("UserGrpID"), ColumnKind::Integer},
                             {QStringLiteral("UserID"), ColumnKind::Integer}},
                            {}};
    // The index statement comes after the User table that it indexes.
    const QStringList statements{
        Schema::CreateTable(m_dataSource, user),
        Schema::CreateIndex(QStringLiteral("User"), QStringLiteral("UserByUserID"),
                            {QStringLiteral("UserID")}),
        Schema::CreateTable(m_dataSource, groups),
        Schema::CreateTable(m_dataSource, members),
    };
    const auto result = Database::EnsureSchema(m_dataSource, statements);
    SetError(error, result.error);
    return result.ok;
}

bool CUserSet::ReadAll(std::vector<CUser> &users, QString *error) const
{
    std::vector<CUser> rows;
    // Rows are gathered in a local vector and moved into users only on success, so a failed read
    // leaves the caller's vector as it was.
    const auto result = Database::Select(m_dataSource, SelectUsersSql() + InOrder(m_dataSource), {},
                                         [&](const QSqlQuery &row) {
                                             rows.push_back(UserFromRow(row));
                                             return true;
                                         });
    SetError(error, result.error);
    if (!result.ok)
        return false;
    users = std::move(rows);
    return true;
}

bool CUserSet::ReadOne(long userID, CUser &user, bool *found, QString *error) const
{
    bool hit = false;
    const auto result
        = Database::Select(m_dataSource, SelectUsersSql() + QStringLiteral(" WHERE \"UserID\" = ?"),
                           {qlonglong(userID)}, [&](const QSqlQuery &row) {
                               user = UserFromRow(row);
                               hit = true;
                               // Unlike ReadAll's callback, this one returns false after storing
                               // the first row. found is true only when the query worked and a row
                               // came back.
                               return false;
                           });
    SetError(error, result.error);
    if (found)
        *found = result.ok && hit;
    return result.ok;
}

bool CUserSet::ReadGroups(std::vector<CUserGrp> &groups, QString *error) const
{
    std::vector<CUserGrp> rows;
    const auto result = Database::Select(
        m_dataSource,
        QStringLiteral("SELECT \"UserGrpID\", \"UserGrpName\", \"Description\" FROM \"UserGrp\"")
            + InOrder(m_dataSource),
        {}, [&](const QSqlQuery &row) {
            rows.emplace_back(long(row.value(0).toLongLong()), row.value(1).toString(),
                              row.value(2).toString());
            return true;
        });
    SetError(error, result.error);
    if (!result.ok)
        return false;
    groups = std::move(rows);
    return true;
}

namespace {

bool MaxOf(const QString &source, const QString &sql, long &value, QString *error)
{
    // On an empty table MAX yields a NULL value, which toLongLong turns into 0, so the next ID
    // starts at 1.
    long max = 0;
    const auto result = Database::Select(source, sql, {}, [&](const QSqlQuery &row) {
        max = long(row.value(0).toLongLong());
        return false;
    });
    SetError(error, result.error);
    // On failure, value keeps whatever the caller had in it.
    if (result.ok)
        value = max;
    return result.ok;
}

} // namespace

bool CUserSet::MaxUserID(long &value, QString *error) const
{
    return MaxOf(m_dataSource, QStringLiteral("SELECT MAX(\"UserID\") FROM \"User\""), value,
                 error);
}

bool CUserSet::MaxGrpID(long &value, QString *error) const
{
    return MaxOf(m_dataSource, QStringLiteral("SELECT MAX(\"UserGrpID\") FROM \"UserGrp\""), value,
                 error);
}

bool CUserSet::Run(const QString &sql, const QVariantList &values, QString *error) const
{
    const auto result = Database::Exec(m_dataSource, sql, values);
    SetError(error, result.error);
    return result.ok;
}

bool CUserSet::Insert(const CUser &user, QString *error) const
{
    // Built once. The loop runs size + 1 times, giving 51 placeholders: one for UserID and 50 for
    // the data columns.
    static const QString sql = [] {
        QStringList marks;
        for (qsizetype i = 0; i <= DataColumns().size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO \"User\" (\"UserID\", %1) VALUES (%2)")
            .arg(DataColumns().join(u", "), marks.join(u", "));
    }();
    return Run(sql, QVariantList{qlonglong(user.UserID)} + DataValues(user), error);
}

bool CUserSet::Update(const CUser &user, QString *error) const
{
    // UserID is the last placeholder, in the WHERE clause, so its value is appended after the data
    // values below.
    static const QString sql = [] {
        QStringList sets;
        for (const QString &column : DataColumns())
            sets << column + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE \"User\" SET %1 WHERE \"UserID\" = ?").arg(sets.join(u", "));
    }();
    return Run(sql, DataValues(user) << qlonglong(user.UserID), error);
}

bool CUserSet::Delete(long userID, QString *error) const
{
    // Removes only the User row; the group tables are not touched here.
    return Run(QStringLiteral("DELETE FROM \"User\" WHERE \"UserID\" = ?"), {qlonglong(userID)},
               error);
}

bool CUserSet::InsertGroup(const CUserGrp &group, QString *error) const
{
    // Values follow the column list, with the group ID last.
    return Run(
        QStringLiteral("INSERT INTO \"UserGrp\" (\"UserGrpName\", \"Description\", \"UserGrpID\") "
                       "VALUES (?, ?, ?)"),
        {group.Name, group.Description, qlonglong(group.GrpID)}, error);
}

bool CUserSet::UpdateGroup(const CUserGrp &group, QString *error) const
{
    return Run(QStringLiteral("UPDATE \"UserGrp\" SET \"UserGrpName\" = ?, \"Description\" = ? "
                              "WHERE \"UserGrpID\" = ?"),
               {group.Name, group.Description, qlonglong(group.GrpID)}, error);
}

bool CUserSet::DeleteGroup(long grpID, QString *error) const
{
    // Only the UserGrp row is removed; contacts keep whatever GrpIDList text they hold.
    return Run(QStringLiteral("DELETE FROM \"UserGrp\" WHERE \"UserGrpID\" = ?"),
               {qlonglong(grpID)}, error);
}
