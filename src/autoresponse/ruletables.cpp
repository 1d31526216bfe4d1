/*
 * Reads and writes the six rule-store tables of the main data source with positional SQL through
 * the platform Database helpers. EnsureTables creates the tables and seeds the kind rows.
 * ReadRules and the detail readers load everything in insertion order. InsertRule, UpdateMain and
 * DeleteRows write one rule, one statement at a time, and stop at the first failure. They leave
 * rolling back to a transaction the caller holds. Pattern and action values share one layout: six
 * parameter columns, filled through ParamValues and read back through ParamsOf.
 */
#include "ruletables.h"

#include "actionfactory.h"
#include "platform/database.h"
#include "platform/schema.h"

#include <QSqlQuery>
#include <array>
#include <map>

using vexa::platform::Column;
using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::TableSpec;

namespace {

// The source name is built once, on first call, and shared by every statement in this file.
const QString &Source()
{
    static const QString source = QString::fromLatin1(Database::MainSource);
    return source;
}

// When error is given, it is overwritten on every call, success included. Callers test only the
// returned ok flag.
bool Exec(const QString &sql, const QVariantList &values = {}, QString *error = nullptr)
{
    const auto result = Database::Exec(Source(), sql, values);
    if (error)
        *error = result.error;
    return result.ok;
}

// Rules and their parts are read in the order they were written, whatever the driver.
QString InOrder()
{
    // The clause starts with a space, so it can be appended straight after a FROM clause.
    return QStringLiteral(" ORDER BY ") + Schema::InsertionOrder(Source());
}

// The six parameter columns of an entry.
std::vector<Column> ParamColumnSpecs(const char *prefix, ColumnKind kind)
{
    // For example, the prefix "PatternParam" gives PatternParam1 to PatternParam6. These names
    // must stay equal to the ones ParamColumns quotes for SQL.
    std::vector<Column> columns;
    for (int k = 1; k <= 6; ++k)
        columns.push_back({QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k), kind});
    return columns;
}

// The values a kind needs, by ActionID 1 to 15.
constexpr std::array<int, 15> ActionRequiredParams{3, 5, 1, 2, 1, 1, 6, 1, 1, 6, 4, 0, 6, 2, 1};
// Index i is seeded as MsgPatternID i + 1 with RequiredParam 1.
constexpr std::array<const char *, 3> PatternNames{"Begins with", "Ends with", "Contains"};

QString ParamColumns(const char *prefix)
{
    QStringList columns;
    for (int k = 1; k <= 6; ++k)
        columns << QStringLiteral("\"%1%2\"").arg(QLatin1String(prefix)).arg(k);
    return columns.join(QStringLiteral(", "));
}

// An entry's values for the six columns: the first count of them, NULL for the rest.
QVariantList ParamValues(const QStringList &values, int count)
{
    // Always returns six values, so that with the two IDs they fill the eight placeholders of each
    // INSERT. A count beyond the values given yields empty strings through QStringList::value. For
    // example, count 2 with {"a"} gives "a", "", then four NULLs.
    QVariantList bound;
    for (int k = 0; k < 6; ++k)
        bound << (k < count ? QVariant(values.value(k)) : QVariant(QMetaType(QMetaType::QString)));
    return bound;
}

// Always yields six strings. NULL columns come back as empty strings through toString, so unused
// slots read as "" after a round trip.
QStringList ParamsOf(const QSqlQuery &row, int first)
{
    QStringList values;
    for (int k = 0; k < 6; ++k)
        values << row.value(first + k).toString();
    return values;
}

} // namespace

bool CRuleTables::EnsureTables(QString *error)
{
    // Parameter columns are appended after the fixed columns, and each table gets an empty key
    // list.
    const auto table = [](const char *name, std::vector<Column> columns,
                          const std::vector<Column> &params = {}) {
        columns.insert(columns.end(), params.begin(), params.end());
        return Schema::CreateTable(Source(),
                                   TableSpec{QLatin1String(name), std::move(columns), {}});
    };
    const ColumnKind integer = ColumnKind::Integer;
    // All six table specs go to EnsureSchema in one call, which is given the tables to create when
    // they are missing.
    const auto schema = Database::EnsureSchema(
        Source(),
        {table("AutoResponse", {{"AutoResponseID", integer},
                                {"AutoResponseName", ColumnKind::Text},
                                {"SenderType", integer},
                                {"Status", integer}}),
         table("AutoResponseSender",
               {{"AutoResponseID", integer}, {"SenderType", integer}, {"SenderID", integer}}),
         table("AutoResponseMsgPattern", {{"AutoResponseID", integer}, {"MsgPatternID", integer}},
               ParamColumnSpecs("PatternParam", ColumnKind::Text)),
         table("AutoResponseAction", {{"AutoResponseID", integer}, {"ActionID", integer}},
               ParamColumnSpecs("ActionParam", ColumnKind::LongText)),
         table("PatternDetail", {{"MsgPatternID", integer},
                                 {"MsgPatternName", ColumnKind::Text},
                                 {"RequiredParam", integer}}),
         table("ActionDetail", {{"ActionID", integer},
                                {"ActionName", ColumnKind::Text},
                                {"RequiredParam", integer},
                                {"IsActive", integer}})});
    // If the schema step fails, no kind rows are seeded.
    if (!schema.ok) {
        if (error)
            *error = schema.error;
        return false;
    }
    // INSERT ... SELECT ... WHERE NOT EXISTS adds a row only when its ID is absent. Rows already
    // present, names and RequiredParam included, are never overwritten, so this can run at every
    // start. A failing insert returns false, and the rows already seeded stay.
    for (int i = 0; i < int(PatternNames.size()); ++i) {
        if (!Exec(QStringLiteral("INSERT INTO \"PatternDetail\" (\"MsgPatternID\", "
                                 "\"MsgPatternName\", \"RequiredParam\") SELECT ?, ?, ? WHERE NOT "
                                 "EXISTS (SELECT 1 FROM \"PatternDetail\" WHERE \"MsgPatternID\" "
                                 "= ?)"),
                  {i + 1, QString::fromLatin1(PatternNames[size_t(i)]), 1, i + 1}, error))
            return false;
    }
    // ActionName::All is indexed with the same i as ActionRequiredParams, so index i becomes
    // ActionID i + 1. Each seeded row starts with IsActive 1.
    for (int i = 0; i < int(ActionRequiredParams.size()); ++i) {
        if (!Exec(QStringLiteral("INSERT INTO \"ActionDetail\" (\"ActionID\", \"ActionName\", "
                                 "\"RequiredParam\", \"IsActive\") SELECT ?, ?, ?, 1 WHERE NOT "
                                 "EXISTS (SELECT 1 FROM \"ActionDetail\" WHERE \"ActionID\" = ?)"),
                  {i + 1, QString::fromLatin1(ActionName::All[i]), ActionRequiredParams[size_t(i)],
                   i + 1},
                  error))
            return false;
    }
    return true;
}

// highestID is only ever raised from the value the caller passes in. For example, with 0 passed
// and stored IDs 3, 7 and 5, it ends at 7.
bool CRuleTables::ReadRules(std::vector<CRule> &rules, long &highestID)
{
    // Each child table is read once and its rows kept per rule in table order.
    std::map<long, std::vector<CRecipient>> senders;
    std::map<long, std::vector<CMsgPattern>> patterns;
    std::map<long, std::vector<CAction>> actions;
    // The four selects are chained with &&, so the first failure skips the rest.
    const bool read
        = Database::Select(Source(),
                           QStringLiteral("SELECT \"AutoResponseID\", \"AutoResponseName\", "
                                          "\"SenderType\", \"Status\" FROM \"AutoResponse\"")
                               + InOrder(),
                           {},
                           [&](const QSqlQuery &row) {
                               CRule rule;
                               rule.AutoResponseID = row.value(0).toLongLong();
                               rule.AutoResponseName = row.value(1).toString();
                               rule.SenderType = quint8(row.value(2).toInt());
                               rule.Status = quint8(row.value(3).toInt());
                               // The 64-bit column value has been narrowed to long on the line
                               // above before this comparison.
                               highestID = std::max(highestID, rule.AutoResponseID);
                               rules.push_back(rule);
                               return true;
                           })
              .ok
          && Database::Select(Source(),
                              QStringLiteral("SELECT \"AutoResponseID\", \"SenderType\", "
                                             "\"SenderID\" FROM \"AutoResponseSender\"")
                                  + InOrder(),
                              {},
                              [&](const QSqlQuery &row) {
                                  // Child rows are grouped by their AutoResponseID. Within a group
                                  // they keep table order, which becomes the rule's evaluation
                                  // order for patterns and actions.
                                  senders[row.value(0).toLongLong()].emplace_back(
                                      quint8(row.value(1).toInt()), row.value(2).toLongLong());
                                  return true;
                              })
                 .ok
          && Database::Select(Source(),
                              QStringLiteral("SELECT \"AutoResponseID\", \"MsgPatternID\", ")
                                  + ParamColumns("PatternParam")
                                  + QStringLiteral(" FROM \"AutoResponseMsgPattern\"") + InOrder(),
                              {},
                              [&](const QSqlQuery &row) {
                                  CMsgPattern entry;
                                  entry.MsgPatternID = row.value(1).toLongLong();
                                  // The six parameter columns start right after the two ID
                                  // columns, at index 2.
                                  entry.PatternParam = ParamsOf(row, 2);
                                  patterns[row.value(0).toLongLong()].push_back(entry);
                                  return true;
                              })
                 .ok
          && Database::Select(Source(),
                              QStringLiteral("SELECT \"AutoResponseID\", \"ActionID\", ")
                                  + ParamColumns("ActionParam")
                                  + QStringLiteral(" FROM \"AutoResponseAction\"") + InOrder(),
                              {},
                              [&](const QSqlQuery &row) {
                                  CAction entry;
                                  entry.ActionID = row.value(1).toLongLong();
                                  entry.ActionParam = ParamsOf(row, 2);
                                  actions[row.value(0).toLongLong()].push_back(entry);
                                  return true;
                              })
                 .ok;
    // On failure, rules may already hold main rows with no children attached, and the function
    // returns false.
    if (!read)
        return false;
    // operator[] gives an empty vector to a rule with no child rows. Child rows whose ID has no
    // rule are read but never attached.
    for (CRule &rule : rules) {
        // Sender rows of rules that are not ListedSender are left out, so those rules keep an
        // empty Senders list.
        if (rule.SenderType == CRule::ListedSender)
            rule.Senders = senders[rule.AutoResponseID];
        rule.MsgPatterns = patterns[rule.AutoResponseID];
        rule.Actions = actions[rule.AutoResponseID];
    }
    return true;
}

// Rows are appended, and details is not cleared first.
bool CRuleTables::ReadPatternDetails(std::vector<CMsgPatternDetail> &details)
{
    return Database::Select(Source(),
                            QStringLiteral("SELECT \"MsgPatternID\", \"MsgPatternName\", "
                                           "\"RequiredParam\" FROM \"PatternDetail\"")
                                + InOrder(),
                            {},
                            [&](const QSqlQuery &row) {
                                CMsgPatternDetail detail;
                                detail.MsgPatternID = row.value(0).toLongLong();
                                detail.MsgPatternName = row.value(1).toString();
                                detail.RequiredParam = quint8(row.value(2).toInt());
                                details.push_back(detail);
                                return true;
                            })
        .ok;
}

bool CRuleTables::ReadActionDetails(std::vector<CActionDetail> &details)
{
    return Database::Select(Source(),
                            QStringLiteral("SELECT \"ActionID\", \"ActionName\", "
                                           "\"RequiredParam\", \"IsActive\" FROM \"ActionDetail\"")
                                + InOrder(),
                            {},
                            [&](const QSqlQuery &row) {
                                CActionDetail detail;
                                detail.ActionID = row.value(0).toLongLong();
                                detail.ActionName = row.value(1).toString();
                                detail.RequiredParam = quint8(row.value(2).toInt());
                                // Any non-zero value counts as active. Inactive rows are returned
                                // too, and the caller filters them.
                                detail.IsActive = row.value(3).toInt() != 0;
                                details.push_back(detail);
                                return true;
                            })
        .ok;
}

// On a failure, the rows already inserted stay unless the caller's transaction is rolled back. For
// example, a pattern whose kind has RequiredParam 1, with values {"hi", "x"}, stores "hi" and five
// NULLs.
bool CRuleTables::InsertRule(const CRule &rule, bool withMain, const ParamCount &patternParams,
                             const ParamCount &actionParams)
{
    const QVariant id = qlonglong(rule.AutoResponseID);
    // withMain is false when the caller keeps the existing main row, as UpdateRule does after
    // UpdateMain.
    if (withMain
        && !Exec(
            QStringLiteral("INSERT INTO \"AutoResponse\" (\"AutoResponseID\", "
                           "\"AutoResponseName\", \"SenderType\", \"Status\") VALUES (?, ?, ?, "
                           "?)"),
            {id, rule.AutoResponseName, int(rule.SenderType), int(rule.Status)}))
        return false;
    // Senders are written only for ListedSender, which mirrors ReadRules ignoring them otherwise.
    if (rule.SenderType == CRule::ListedSender) {
        for (const CRecipient &sender : rule.Senders)
            if (!Exec(QStringLiteral("INSERT INTO \"AutoResponseSender\" (\"AutoResponseID\", "
                                     "\"SenderType\", \"SenderID\") VALUES (?, ?, ?)"),
                      {id, int(sender.RecipientType), qlonglong(sender.RecipientID)}))
                return false;
    }
    for (const CMsgPattern &entry : rule.MsgPatterns) {
        QVariantList values{id, qlonglong(entry.MsgPatternID)};
        // The count comes from the caller's lookup by MsgPatternID. A kind the lookup lacks yields
        // whatever count the callback returns, such as 0, which stores six NULLs.
        values += ParamValues(entry.PatternParam, patternParams(entry.MsgPatternID));
        if (!Exec(QStringLiteral("INSERT INTO \"AutoResponseMsgPattern\" (\"AutoResponseID\", "
                                 "\"MsgPatternID\", ")
                      + ParamColumns("PatternParam")
                      + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  values))
            return false;
    }
    // Actions are written in list order, and table order keeps that order for ReadRules.
    for (const CAction &entry : rule.Actions) {
        QVariantList values{id, qlonglong(entry.ActionID)};
        values += ParamValues(entry.ActionParam, actionParams(entry.ActionID));
        if (!Exec(QStringLiteral("INSERT INTO \"AutoResponseAction\" (\"AutoResponseID\", "
                                 "\"ActionID\", ")
                      + ParamColumns("ActionParam")
                      + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  values))
            return false;
    }
    return true;
}

// Only the main row changes here. Its children are replaced separately through DeleteRows and
// InsertRule.
bool CRuleTables::UpdateMain(const CRule &rule)
{
    return Exec(QStringLiteral("UPDATE \"AutoResponse\" SET \"AutoResponseName\" = ?, "
                               "\"SenderType\" = ?, \"Status\" = ? WHERE \"AutoResponseID\" = ?"),
                {rule.AutoResponseName, int(rule.SenderType), int(rule.Status),
                 qlonglong(rule.AutoResponseID)});
}

bool CRuleTables::DeleteRows(long autoResponseID, bool withMain)
{
    const QVariantList id{qlonglong(autoResponseID)};
    // The main row goes first when withMain is set. && short-circuits, so a failing statement
    // leaves the later tables untouched.
    return (!withMain
            || Exec(QStringLiteral("DELETE FROM \"AutoResponse\" WHERE \"AutoResponseID\" = ?"),
                    id))
           && Exec(
               QStringLiteral("DELETE FROM \"AutoResponseSender\" WHERE \"AutoResponseID\" = ?"),
               id)
           && Exec(QStringLiteral("DELETE FROM \"AutoResponseMsgPattern\" WHERE \"AutoResponseID\" "
                                  "= ?"),
                   id)
           && Exec(
               QStringLiteral("DELETE FROM \"AutoResponseAction\" WHERE \"AutoResponseID\" = ?"),
               id);
}
