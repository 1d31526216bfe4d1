#include "transactionmanager.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "transactionselection.h"
#include "transactionset.h"

#include <iterator>

using vexa::platform::Database;

namespace {

const QString MainSource = QString::fromLatin1(Database::MainSource);

CTransactionSet Table()
{
    return CTransactionSet(MainSource);
}

// The calling thread's connection to the data source opens; when not, the driver's text is
// shown to the user.
bool OpenShowingError(const QString &dataSource)
{
    QString error;
    if (Database::Connection(dataSource, &error).isOpen())
        return true;
    vexa::platform::Notifier::Post(error);
    return false;
}

bool CanOpen(const QString &dataSource)
{
    return Database::Connection(dataSource).isOpen();
}

TransactionRow NewRow(long agentID, quint8 type, const QString &message, const QString &phoneNum,
                      int success, const QString &imsi, const QDateTime &dateTime)
{
    TransactionRow row;
    row.TransactionType = type;
    row.record.AgentID = agentID;
    row.record.Message = message;
    row.record.PhoneNum = phoneNum;
    row.record.Success = success;
    row.record.IMSI = imsi;
    // Stored as local time, so that the text order of the column is the order in time.
    row.record.DateTime
        = dateTime.isValid() ? dateTime.toLocalTime() : vexa::platform::Clock::Now();
    // The contact as the address book knows it now; later changes leave the row as it is.
    long userID = 0;
    if (CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager())
        if (!addressBook->FindUserIDByMobile(userID, phoneNum))
            userID = 0;
    row.record.UserID = userID;
    return row;
}

} // namespace

int CTransactionManager::Init()
{
    if (!OpenShowingError(MainSource) || !Table().EnsureTable())
        return DatabaseFailed;
    const CResourceHandler *handler = CResourceHandler::GetInstance();
    m_numberedByDatabase
        = handler->GetMode() == CResourceHandler::Server && handler->IsServerTransDB() == 1;
    if (m_numberedByDatabase)
        return 0;
    long highest = 0;
    if (!Table().HighestID(highest))
        return DatabaseFailed;
    m_lastTransactionID = highest;
    return 0;
}

int CTransactionManager::AddRecord(long AgentID, quint8 TransactionType, const QString &Message,
                                   const QString &PhoneNum, int Success, QString IMSI,
                                   QDateTime DateTime)
{
    // The writers (modems, gateway, agent side, the interface manager) carry on whatever the
    // result, so a row that cannot be written is logged here, once for every writer.
    const auto failed = [&] {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Attention,
            QStringLiteral("Transaction record not written (code %1): %2 %3, success %4")
                .arg(int(DatabaseFailed))
                .arg(TransactionType == Outgoing ? QStringLiteral("to") : QStringLiteral("from"),
                     PhoneNum)
                .arg(Success));
        return DatabaseFailed;
    };
    if (!CanOpen(MainSource))
        return failed();
    TransactionRow row
        = NewRow(AgentID, TransactionType, Message, PhoneNum, Success, IMSI, DateTime);
    const bool numberedByDatabase = m_numberedByDatabase;
    // One atomic step, so that writers on several threads never share an ID; an ID taken by a
    // write that then fails is not given out again.
    if (!numberedByDatabase)
        row.record.TransactionID = ++m_lastTransactionID;
    return Table().Insert(row, numberedByDatabase) ? 0 : failed();
}

int CTransactionManager::AddRecordToExtDB(long AgentID, quint8 TransactionType,
                                          const QString &Message, const QString &PhoneNum,
                                          int Success, QString IMSI, QDateTime DateTime)
{
    const QString extSource = QString::fromLatin1(Database::ExtSource);
    if (!OpenShowingError(extSource))
        return DatabaseFailed;
    const CTransactionSet table(extSource);
    const TransactionRow row
        = NewRow(AgentID, TransactionType, Message, PhoneNum, Success, IMSI, DateTime);
    return table.EnsureTable() && table.Insert(row, true) ? 0 : DatabaseFailed;
}

int CTransactionManager::GetRecord(long TransactionID, CTransactionQueryResult &out) const
{
    CTransactionQueryResult record;
    bool found = false;
    if (!Table().ReadOne(TransactionID, record, found))
        return DatabaseFailed;
    if (found)
        out = record;
    return 0;
}

int CTransactionManager::DeleteRecords(const std::vector<long> &transactionIDs) const
{
    return Table().Delete(transactionIDs) ? 0 : DatabaseFailed;
}

int CTransactionManager::GetPhoneNumbers(const std::vector<long> &transactionIDs,
                                         QString &numbers) const
{
    numbers.clear();
    QStringList found;
    const bool ok = Table().PhoneNumbers(transactionIDs, found);
    for (const QString &number : found)
        numbers += number + u';';
    return ok ? 0 : DatabaseFailed;
}

int CTransactionManager::SetSuccess(long TransactionID, int success) const
{
    return Table().SetSuccess(TransactionID, success) ? 0 : DatabaseFailed;
}

int CTransactionManager::Query(const CTransactionQuery &query,
                               std::vector<CTransactionQueryResult> &incoming,
                               std::vector<CTransactionQueryResult> &outgoing) const
{
    if (!CanOpen(MainSource))
        return DatabaseFailed;
    const TransactionSelection selection(query);
    std::vector<CTransactionQueryResult> newIncoming;
    std::vector<CTransactionQueryResult> newOutgoing;
    const bool ok = Table().ReadByDate([&](const TransactionRow &row) {
        if (selection.Selects(row))
            (row.TransactionType == 0 ? newOutgoing : newIncoming).push_back(row.record);
        return true;
    });
    // The rows were read oldest first; this call's rows stand newest first.
    incoming.insert(incoming.end(), std::make_move_iterator(newIncoming.rbegin()),
                    std::make_move_iterator(newIncoming.rend()));
    outgoing.insert(outgoing.end(), std::make_move_iterator(newOutgoing.rbegin()),
                    std::make_move_iterator(newOutgoing.rend()));
    return ok ? 0 : DatabaseFailed;
}
