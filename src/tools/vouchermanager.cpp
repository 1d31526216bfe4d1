/*
 * Stores voucher campaigns and their issued vouchers in two tables of the main data source, and
 * issues vouchers on SMS claims. Each public operation holds the global database lock for its
 * whole run. VoucherColumns, VoucherValues and VoucherFromRow share one column order for inserts,
 * updates and reads, with VoucherID first on reads. A claim reads the campaign and the number's
 * earlier claims, raises CurNum and records the item inside one serialised write. Only then does
 * it fill the message tags and submit the SMS. When submission fails, both writes are taken back
 * under the same lock.
 */
#include "vouchermanager.h"

#include "addressbook/baseaddrbkmanager.h"
#include "autoresponse/replyjob.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"
#include "scheduling/templateeditor.h"
#include "scheduling/templatetables.h"

#include <QLocale>

using vexa::platform::ColumnKind;
using vexa::platform::Database;
using vexa::platform::Schema;
using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;
using vexa::platform::TableSpec;

namespace {

// VoucherValues binds these columns in this order, and VoucherFromRow reads them in this order
// after a leading VoucherID. A column added to one of the three must go into all three at the same
// position.
const QString VoucherColumns = QStringLiteral(
    "\"VoucherName\", \"Status\", \"Quantity\", \"ValidFrom\", \"ValidTill\", \"Content\", "
    "\"DCS\", \"MaxVoucherPerMobile\", \"SerialPrefix\", \"CurNum\"");

QVariantList VoucherValues(const CVoucher &voucher)
{
    // Dates pass through ToDb so that DateFromDb reads them back. CurNum comes last so that
    // UpdateVoucher can drop it with removeLast.
    return {voucher.VoucherName,
            voucher.Status,
            voucher.Quantity,
            Database::ToDb(voucher.ValidFrom),
            Database::ToDb(voucher.ValidTill),
            voucher.Content,
            voucher.DCS,
            voucher.MaxVoucherPerMobile,
            voucher.SerialPrefix,
            voucher.CurNum};
}

CVoucher VoucherFromRow(const QSqlQuery &row)
{
    CVoucher voucher;
    // Indices are positional: 0 is VoucherID and 1 to 10 follow VoucherColumns. Any query feeding
    // this function must select VoucherID first and then VoucherColumns.
    voucher.VoucherID = row.value(0).toInt();
    voucher.VoucherName = row.value(1).toString();
    voucher.Status = static_cast<quint8>(row.value(2).toUInt());
    voucher.Quantity = row.value(3).toInt();
    voucher.ValidFrom = Database::DateFromDb(row.value(4));
    voucher.ValidTill = Database::DateFromDb(row.value(5));
    voucher.Content = row.value(6).toString();
    voucher.DCS = static_cast<quint8>(row.value(7).toUInt());
    voucher.MaxVoucherPerMobile = row.value(8).toInt();
    voucher.SerialPrefix = row.value(9).toString();
    voucher.CurNum = row.value(10).toInt();
    return voucher;
}

// Only success or failure reaches the caller. The database's error text is not carried in the
// result.
int Code(bool ok)
{
    return ok ? CVoucherManager::Ok : CVoucherManager::DatabaseError;
}

// The texts the voucher tags stand for in a message.
struct VoucherTags
{
    QString serial, validFrom, validTill;
};

// The tag texts are rows of the [MsgTag] table that the template editor loads and the program
// never changes; reading them here keeps claims working whether or not the scheduler runs.
VoucherTags ReadVoucherTags()
{
    std::vector<CMsgTag> tags;
    CMsgTagSet table(QString::fromLatin1(Database::MainSource));
    // When the tag table cannot be ensured, the list stays empty and all three tag texts are left
    // empty.
    if (table.EnsureTable())
        table.ReadAll(tags);
    VoucherTags texts;
    for (const CMsgTag &tag : tags) {
        // The first row for each tag ID wins; later rows with the same ID are ignored.
        if (tag.MsgTagID == MsgTagID::VoucherSerial && texts.serial.isEmpty())
            texts.serial = tag.MsgTag;
        else if (tag.MsgTagID == MsgTagID::VoucherValidFrom && texts.validFrom.isEmpty())
            texts.validFrom = tag.MsgTag;
        else if (tag.MsgTagID == MsgTagID::VoucherValidTill && texts.validTill.isEmpty())
            texts.validTill = tag.MsgTag;
    }
    return texts;
}

SqlResult FindVoucher(qint32 voucherID, CVoucher &voucher, bool &found)
{
    // Only the row callback sets found. A missing ID therefore gives an ok result with found false
    // and leaves the voucher record untouched.
    found = false;
    return Database::Select(Database::MainSource,
                            QStringLiteral("SELECT \"VoucherID\", ") + VoucherColumns
                                + QStringLiteral(" FROM \"eVoucher\" WHERE \"VoucherID\" = ? "
                                                 "ORDER BY \"VoucherID\" LIMIT 1"),
                            {voucherID}, [&](const QSqlQuery &row) {
                                voucher = VoucherFromRow(row);
                                found = true;
                                // Returning false ends the walk after the one row.
                                return false;
                            });
}

} // namespace

int CVoucherManager::Init()
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
    const QString source = QString::fromLatin1(Database::MainSource);
    // The IDs are numbered by the database as rows are added.
    const TableSpec vouchers{QStringLiteral("eVoucher"),
                             {{QStringLiteral("VoucherID"), ColumnKind::AutoKey},
                              {QStringLiteral("VoucherName"), ColumnKind::Text},
                              {QStringLiteral("Status"), ColumnKind::SmallInteger},
                              {QStringLiteral("Quantity"), ColumnKind::Integer},
                              {QStringLiteral("ValidFrom"), ColumnKind::DateTime},
                              {QStringLiteral("ValidTill"), ColumnKind::DateTime},
                              {QStringLiteral("Content"), ColumnKind::Text},
                              {QStringLiteral("DCS"), ColumnKind::SmallInteger},
                              {QStringLiteral("MaxVoucherPerMobile"), ColumnKind::Integer},
                              {QStringLiteral("SerialPrefix"), ColumnKind::Text},
                              {QStringLiteral("CurNum"), ColumnKind::Integer}},
                             {}};
    const TableSpec items{QStringLiteral("eVoucherItem"),
                          {{QStringLiteral("VoucherItemID"), ColumnKind::AutoKey},
                           {QStringLiteral("VoucherID"), ColumnKind::Integer},
                           {QStringLiteral("SerialNum"), ColumnKind::Text},
                           {QStringLiteral("MobileNum"), ColumnKind::Text},
                           {QStringLiteral("DateTime"), ColumnKind::DateTime}},
                          {}};
    // Both CreateTable statements go to EnsureSchema in one call, and any failure maps to
    // DatabaseError (906).
    return Code(Database::EnsureSchema(source, {Schema::CreateTable(source, vouchers),
                                                Schema::CreateTable(source, items)})
                    .ok);
}

// CurNum is written as the record holds it (1 for a fresh CVoucher), and VoucherID is left to the
// database's AutoKey.
int CVoucherManager::AddVoucher(const CVoucher &voucher)
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
    return Code(Database::Exec(Database::MainSource,
                               QStringLiteral("INSERT INTO \"eVoucher\" (") + VoucherColumns
                                   + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               VoucherValues(voucher))
                    .ok);
}

int CVoucherManager::UpdateVoucher(const CVoucher &voucher)
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
    QVariantList values = VoucherValues(voucher);
    values.removeLast(); // CurNum belongs to the claims
    // values now holds the nine SET values in SET order, followed by the ID for the WHERE clause.
    values << voucher.VoucherID;
    return Code(Database::Exec(Database::MainSource,
                               QStringLiteral("UPDATE \"eVoucher\" SET \"VoucherName\" = ?, "
                                              "\"Status\" = ?, \"Quantity\" = ?, "
                                              "\"ValidFrom\" = ?, \"ValidTill\" = ?, "
                                              "\"Content\" = ?, \"DCS\" = ?, "
                                              "\"MaxVoucherPerMobile\" = ?, "
                                              "\"SerialPrefix\" = ? WHERE \"VoucherID\" = ?"),
                               values)
                    .ok);
}

int CVoucherManager::DeleteVoucher(qint32 voucherID)
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
    // Both go or neither: issued vouchers never outlive their definition.
    vexa::platform::Transaction transaction(Database::MainSource);
    // The && chain stops at the first failing step and skips Commit, so the transaction leaves
    // scope uncommitted. Items are deleted before their definition.
    const bool ok
        = transaction.IsActive()
          && Database::Exec(Database::MainSource,
                            QStringLiteral("DELETE FROM \"eVoucherItem\" WHERE \"VoucherID\" = ?"),
                            {voucherID})
          && Database::Exec(Database::MainSource,
                            QStringLiteral("DELETE FROM \"eVoucher\" WHERE \"VoucherID\" = ?"),
                            {voucherID})
          && transaction.Commit().ok;
    return Code(ok);
}

int CVoucherManager::GetVoucher(qint32 voucherID, CVoucher &voucher)
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
    bool found = false;
    // found is not looked at: an unknown ID returns Ok with the record unchanged.
    return Code(FindVoucher(voucherID, voucher, found).ok);
}

int CVoucherManager::GetAllVouchers(std::vector<CVoucher> &vouchers)
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
    // Rows are appended in VoucherID order after whatever the vector already holds.
    return Code(Database::Select(Database::MainSource,
                                 QStringLiteral("SELECT \"VoucherID\", ") + VoucherColumns
                                     + QStringLiteral(" FROM \"eVoucher\" ORDER BY \"VoucherID\""),
                                 {},
                                 [&](const QSqlQuery &row) {
                                     vouchers.push_back(VoucherFromRow(row));
                                     return true;
                                 })
                    .ok);
}

int CVoucherManager::GetVoucherItems(qint32 voucherID, std::vector<CVoucherItem> &items)
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
    // The ordering is by VoucherItemID, which the database assigns as rows are added, so items
    // come in issue order and are appended to the caller's vector.
    return Code(Database::Select(Database::MainSource,
                                 QStringLiteral("SELECT \"VoucherItemID\", \"SerialNum\", "
                                                "\"MobileNum\", \"DateTime\" FROM "
                                                "\"eVoucherItem\" WHERE \"VoucherID\" = ? "
                                                "ORDER BY \"VoucherItemID\""),
                                 {voucherID},
                                 [&](const QSqlQuery &row) {
                                     CVoucherItem item;
                                     item.VoucherItemID = row.value(0).toInt();
                                     item.SerialNum = row.value(1).toString();
                                     item.MobileNum = row.value(2).toString();
                                     item.DateTime = Database::DateFromDb(row.value(3));
                                     items.push_back(item);
                                     return true;
                                 })
                    .ok);
}

QString CVoucherManager::SerialNumber(const QString &prefix, qint32 value)
{
    // The value is widened to 64 bits before negating, because negating the lowest qint32 would
    // overflow. Prefix EV with -7 gives EV-000007. Six digits is a minimum width, so 1234567 gives
    // EV1234567.
    const qint64 magnitude = value < 0 ? -qint64(value) : qint64(value);
    return prefix + (value < 0 ? QStringLiteral("-") : QString())
           + QStringLiteral("%1").arg(magnitude, 6, 10, QLatin1Char('0'));
}

int CVoucherManager::ClaimVoucher(qint32 voucherID, const QString &mobile, const QString &senderID)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    auto lock = handler->LockDatabase();

    QString error;
    // With no valid connection, the error is posted to the user and DatabaseError returned before
    // any claim step runs.
    if (!Database::Connection(Database::MainSource, &error).isValid()) {
        vexa::platform::Notifier::Post(error);
        return DatabaseError;
    }

    // The claim is read and written as one serialised write: a program on another PC claiming the
    // same voucher at once waits, so no serial is issued twice and the quantity is never passed.
    const QString source = QString::fromLatin1(Database::MainSource);
    // One clock reading serves both the validity test and the recorded DateTime, so they agree on
    // the day.
    const QDateTime now = vexa::platform::Clock::Now();
    CVoucher voucher;
    QString serial;
    bool issued = false;
    const SqlResult claimed
        = SerialisedWrite::Run(source, QStringLiteral("eVoucher"), [&]() -> SqlResult {
              // Reset at the start of the body, so issued turns true only when both writes of this
              // run succeed.
              issued = false;
              // The number's earlier claims, numbers compared by the address book's rule, so
              // "+65..." and the local form of the same mobile are one caller.
              int claims = 0;
              // Every row of the campaign is scanned, because two differently written numbers can
              // be one mobile.
              SqlResult step = Database::Select(
                  source,
                  QStringLiteral("SELECT \"MobileNum\" FROM \"eVoucherItem\" "
                                 "WHERE \"VoucherID\" = ?"),
                  {voucherID}, [&](const QSqlQuery &row) {
                      if (CBaseAddrBkManager::IsSameMobile(row.value(0).toString(), mobile))
                          ++claims;
                      return true;
                  });
              bool found = false;
              // The campaign is read only when the count succeeded. A worked refusal: Quantity 5
              // with CurNum starting at 1 allows serials 1 to 5, and once CurNum is 6 the test
              // Quantity < CurNum refuses. MaxVoucherPerMobile 2 refuses a number's third claim,
              // and 0 refuses every claim.
              if (step)
                  step = FindVoucher(voucherID, voucher, found);
              // Whole days: a claim at any moment of the first or the last day counts.
              if (!step || !found || voucher.Quantity < voucher.CurNum
                  || now.date() < voucher.ValidFrom.date() || now.date() > voucher.ValidTill.date()
                  || claims >= voucher.MaxVoucherPerMobile)
                  return step; // refused: nothing sent, written or answered
              // Takes CurNum before it is raised, so the first voucher of prefix EV is EV000001.
              serial = SerialNumber(voucher.SerialPrefix, voucher.CurNum);
              // The serial value is used up and the issue recorded together, before anything is
              // sent: a voucher SMS never carries a serial number the table does not hold.
              step = Database::Exec(source,
                                    QStringLiteral("UPDATE \"eVoucher\" SET \"CurNum\" = ? "
                                                   "WHERE \"VoucherID\" = ?"),
                                    {voucher.CurNum + 1, voucherID});
              // The insert runs only when the CurNum update succeeded.
              if (step)
                  step = Database::Exec(source,
                                        QStringLiteral("INSERT INTO \"eVoucherItem\" "
                                                       "(\"VoucherID\", \"SerialNum\", "
                                                       "\"MobileNum\", \"DateTime\") "
                                                       "VALUES (?, ?, ?, ?)"),
                                        {voucherID, serial, mobile, Database::ToDb(now)});
              issued = step.ok;
              return step;
          });
    // claimed fails only on a database step. A refused claim returns a successful result with
    // issued still false, which gives Ok below.
    if (!claimed)
        return DatabaseError;
    if (!issued)
        return Ok;

    // The default locale, so the validity dates in the SMS follow the system's short date format,
    // unlike the tools' printed English dates.
    const QLocale locale;
    // Tag texts are read after the serialised write and outside it, but still under the global
    // lock.
    const VoucherTags tags = ReadVoucherTags();
    QString text = voucher.Content;
    CTemplateEditor::ReplaceMsgTag(
        text, tags.validFrom, locale.toString(voucher.ValidFrom.date(), QLocale::ShortFormat), 0);
    CTemplateEditor::ReplaceMsgTag(
        text, tags.validTill, locale.toString(voucher.ValidTill.date(), QLocale::ShortFormat), 0);
    CTemplateEditor::ReplaceMsgTag(text, tags.serial, serial, 0);
    // Any nonzero result means the SMS was not submitted. The value goes only into the log.
    const int submitted = SubmitReplyJob(mobile, text, voucher.DCS, senderID);
    if (submitted == 0)
        return Ok;

    // The voucher never left: the claim is refused after all, so its serial number is free again
    // and the number's count stays as it was. The global lock is still held, so no other claim
    // has taken the next serial meanwhile.
    vexa::platform::Transaction undo(Database::MainSource, QStringLiteral("eVoucher"));
    // The delete matches voucher, serial and mobile, so only this claim's row goes. The update
    // sets CurNum back from CurNum + 1 to the issued value, and its extra condition leaves a
    // CurNum that already differs untouched.
    const bool undone
        = undo.IsActive()
          && Database::Exec(Database::MainSource,
                            QStringLiteral("DELETE FROM \"eVoucherItem\" WHERE \"VoucherID\" = ? "
                                           "AND \"SerialNum\" = ? AND \"MobileNum\" = ?"),
                            {voucherID, serial, mobile})
          && Database::Exec(Database::MainSource,
                            QStringLiteral("UPDATE \"eVoucher\" SET \"CurNum\" = ? "
                                           "WHERE \"VoucherID\" = ? AND \"CurNum\" = ?"),
                            {voucher.CurNum, voucherID, voucher.CurNum + 1})
          && undo.Commit();
    // Both outcomes are logged at Attention level. The second text names the serial that stays
    // recorded without an SMS.
    handler->Log(CDebugTool::Attention,
                 undone ? QStringLiteral("Voucher claim of %1 refused: its SMS could not be "
                                         "submitted (code %2)")
                              .arg(mobile)
                              .arg(submitted)
                        : QStringLiteral("Voucher %1 of %2 not sent (code %3), and its issue could "
                                         "not be taken back")
                              .arg(serial, mobile)
                              .arg(submitted));
    // Ok although nothing was sent, as for any refused claim. DatabaseError is returned only when
    // taking the claim back failed.
    return undone ? Ok : DatabaseError;
}
