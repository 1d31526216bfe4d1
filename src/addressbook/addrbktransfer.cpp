/*
 * Copies the main database's contacts into the extension database. The source is read whole before
 * the target's transaction begins. The target's UserIDs are checked for any clash before a single
 * insert, and all inserts are committed together.
 */
#include "addrbktransfer.h"

#include "extuserset.h"

#include <QSet>

namespace vexa::addressbook {

using vexa::platform::Database;
using vexa::platform::Transaction;

int TransferAddressBook(QString &error)
{
    const CUserSet source(QLatin1String(Database::MainSource));
    std::vector<CUser> rows;
    if (!source.ReadAll(rows, &error))
        return -1;
    const CExtUserSet target;
    if (!target.EnsureTables(&error))
        return -1;
    Transaction transaction(target.DataSource(), QStringLiteral("Vexa address book transfer"));
    if (!transaction.IsActive()) {
        error = transaction.Error();
        return -1;
    }
    std::vector<CUser> present;
    if (!target.ReadAll(present, &error))
        return -1;
    // Any clash stops the transfer before an insert, naming the first clashing source row.
    QSet<long> held;
    for (const CUser &row : present)
        held.insert(row.UserID);
    for (const CUser &row : rows)
        if (held.contains(row.UserID)) {
            error = QStringLiteral("The table [User] of \"VexaExt\" already holds the contact "
                                   "with UserID %1 (\"%2\"). Nothing was transferred.")
                        .arg(row.UserID)
                        .arg(row.ContactInfoStr[0]);
            return -1;
        }
    for (CUser &row : rows) {
        row.GrpIDs.clear(); // group membership stays with the main database
        if (!target.Insert(row, &error))
            return -1;
    }
    const auto committed = transaction.Commit();
    if (!committed) {
        error = committed.error;
        return -1;
    }
    // An empty source commits an empty transaction and returns 0.
    return int(rows.size());
}

} // namespace vexa::addressbook
