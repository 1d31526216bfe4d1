#include "vouchermanager.h"

#include "addressbook/baseaddrbkmanager.h"
#include "autoresponse/replyjob.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "scheduling/templateeditor.h"
#include "scheduling/templatetables.h"

#include <QLocale>

using vexa::platform::Database;

namespace {

const QString VoucherColumns = QStringLiteral(
    "\"VoucherName\", \"Status\", \"Quantity\", \"ValidFrom\", \"ValidTill\", \"Content\", "
    "\"DCS\", \"MaxVoucherPerMobile\", \"SerialPrefix\", \"CurNum\"");

QVariantList VoucherValues(const CVoucher &voucher)
{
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
    if (table.EnsureTable())
        table.ReadAll(tags);
    VoucherTags texts;
    for (const CMsgTag &tag : tags) {
        if (tag.MsgTagID == MsgTagID::VoucherSerial && texts.serial.isEmpty())
            texts.serial = tag.MsgTag;
        else if (tag.MsgTagID == MsgTagID::VoucherValidFrom && texts.validFrom.isEmpty())
            texts.validFrom = tag.MsgTag;
        else if (tag.MsgTagID == MsgTagID::VoucherValidTill && texts.validTill.isEmpty())
            texts.validTill = tag.MsgTag;
    }
    return texts;
}

bool FindVoucher(qint32 voucherID, CVoucher &voucher, bool &found)
{
    found = false;
    return Database::Select(Database::MainSource,
                            QStringLiteral("SELECT \"VoucherID\", ") + VoucherColumns
                                + QStringLiteral(" FROM \"eVoucher\" WHERE \"VoucherID\" = ? "
                                                 "ORDER BY \"VoucherID\" LIMIT 1"),
                            {voucherID},
                            [&](const QSqlQuery &row) {
                                voucher = VoucherFromRow(row);
                                found = true;
                                return false;
                            })
        .ok;
}

} // namespace

int CVoucherManager::Init()
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
    return Code(Database::EnsureSchema(
                    Database::MainSource,
                    {QStringLiteral("CREATE TABLE IF NOT EXISTS \"eVoucher\" ("
                                    "\"VoucherID\" INTEGER PRIMARY KEY, "
                                    "\"VoucherName\" VARCHAR(255), \"Status\" SMALLINT, "
                                    "\"Quantity\" INTEGER, \"ValidFrom\" TIMESTAMP, "
                                    "\"ValidTill\" TIMESTAMP, \"Content\" VARCHAR(255), "
                                    "\"DCS\" SMALLINT, \"MaxVoucherPerMobile\" INTEGER, "
                                    "\"SerialPrefix\" VARCHAR(255), \"CurNum\" INTEGER)"),
                     QStringLiteral("CREATE TABLE IF NOT EXISTS \"eVoucherItem\" ("
                                    "\"VoucherItemID\" INTEGER PRIMARY KEY, "
                                    "\"VoucherID\" INTEGER, \"SerialNum\" VARCHAR(255), "
                                    "\"MobileNum\" VARCHAR(255), \"DateTime\" TIMESTAMP)")})
                    .ok);
}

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
    return Code(FindVoucher(voucherID, voucher, found));
}

int CVoucherManager::GetAllVouchers(std::vector<CVoucher> &vouchers)
{
    auto lock = CResourceHandler::GetInstance()->LockDatabase();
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
    const qint64 magnitude = value < 0 ? -qint64(value) : qint64(value);
    return prefix + (value < 0 ? QStringLiteral("-") : QString())
           + QStringLiteral("%1").arg(magnitude, 6, 10, QLatin1Char('0'));
}

int CVoucherManager::ClaimVoucher(qint32 voucherID, const QString &mobile, const QString &senderID)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    auto lock = handler->LockDatabase();

    QString error;
    if (!Database::Connection(Database::MainSource, &error).isValid()) {
        vexa::platform::Notifier::Post(error);
        return DatabaseError;
    }

    // The number's earlier claims, numbers compared by the address book's rule, so "+65..." and
    // the local form of the same mobile are one caller.
    int claims = 0;
    if (!Database::Select(Database::MainSource,
                          QStringLiteral("SELECT \"MobileNum\" FROM \"eVoucherItem\" "
                                         "WHERE \"VoucherID\" = ?"),
                          {voucherID}, [&](const QSqlQuery &row) {
                              if (CBaseAddrBkManager::IsSameMobile(row.value(0).toString(), mobile))
                                  ++claims;
                              return true;
                          }))
        return DatabaseError;

    const QDateTime now = vexa::platform::Clock::Now();
    CVoucher voucher;
    bool found = false;
    if (!FindVoucher(voucherID, voucher, found))
        return DatabaseError;
    // Whole days: a claim at any moment of the first or the last day counts.
    if (!found || voucher.Quantity < voucher.CurNum || now.date() < voucher.ValidFrom.date()
        || now.date() > voucher.ValidTill.date() || claims >= voucher.MaxVoucherPerMobile)
        return Ok; // refused: nothing sent, written or answered

    const QString serial = SerialNumber(voucher.SerialPrefix, voucher.CurNum);
    // The serial value is used up and the issue recorded together, before anything is sent: a
    // voucher SMS never carries a serial number the table does not hold.
    vexa::platform::Transaction transaction(Database::MainSource);
    if (!transaction.IsActive()
        || !Database::Exec(Database::MainSource,
                           QStringLiteral("UPDATE \"eVoucher\" SET \"CurNum\" = ? "
                                          "WHERE \"VoucherID\" = ?"),
                           {voucher.CurNum + 1, voucherID})
        || !Database::Exec(Database::MainSource,
                           QStringLiteral("INSERT INTO \"eVoucherItem\" (\"VoucherID\", "
                                          "\"SerialNum\", \"MobileNum\", \"DateTime\") "
                                          "VALUES (?, ?, ?, ?)"),
                           {voucherID, serial, mobile, Database::ToDb(now)})
        || !transaction.Commit())
        return DatabaseError;

    const QLocale locale;
    const VoucherTags tags = ReadVoucherTags();
    QString text = voucher.Content;
    CTemplateEditor::ReplaceMsgTag(
        text, tags.validFrom, locale.toString(voucher.ValidFrom.date(), QLocale::ShortFormat), 0);
    CTemplateEditor::ReplaceMsgTag(
        text, tags.validTill, locale.toString(voucher.ValidTill.date(), QLocale::ShortFormat), 0);
    CTemplateEditor::ReplaceMsgTag(text, tags.serial, serial, 0);
    const int submitted = SubmitReplyJob(mobile, text, voucher.DCS, senderID);
    if (submitted == 0)
        return Ok;

    // The voucher never left: the claim is refused after all, so its serial number is free again
    // and the number's count stays as it was. The global lock is still held, so no other claim
    // has taken the next serial meanwhile.
    vexa::platform::Transaction undo(Database::MainSource);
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
    handler->Log(CDebugTool::Attention,
                 undone ? QStringLiteral("Voucher claim of %1 refused: its SMS could not be "
                                         "submitted (code %2)")
                              .arg(mobile)
                              .arg(submitted)
                        : QStringLiteral("Voucher %1 of %2 not sent (code %3), and its issue could "
                                         "not be taken back")
                              .arg(serial, mobile)
                              .arg(submitted));
    return undone ? Ok : DatabaseError;
}
