#include "transactionmanager.h"

#include "addressbook/baseaddrbkmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "platform/serialisedwrite.h"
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

CTransactionManager::CTransactionManager(std::chrono::milliseconds retryPeriod)
    : m_retryPeriod(retryPeriod)
{
}

// The owner calls CleanUp first, which ends any hold; this only joins the retry thread.
CTransactionManager::~CTransactionManager()
{
    m_retryThread.Stop();
}

int CTransactionManager::Init()
{
    if (!OpenShowingError(MainSource) || !Table().EnsureTable())
        return DatabaseFailed;
    const CResourceHandler *handler = CResourceHandler::GetInstance();
    m_numberedByDatabase
        = handler->GetMode() == CResourceHandler::Server && handler->IsServerTransDB() == 1;
    if (!m_numberedByDatabase) {
        long highest = 0;
        if (!Table().HighestID(highest))
            return DatabaseFailed;
        m_lastTransactionID = highest;
    }
    if (!m_retryThread.IsRunning())
        m_retryThread.Start(QStringLiteral("TransactionLogRetry"), m_retryPeriod,
                            [this] { WriteWaiting(); });
    return 0;
}

void CTransactionManager::CleanUp()
{
    m_retryThread.Stop();
    WriteWaiting(); // the senders have stopped: one last try
    std::deque<TransactionRow> lost;
    {
        std::lock_guard lock(m_waitingLock);
        lost.swap(m_waiting);
        if (m_held) {
            m_held = false;
            m_mayBeHeld = false;
            CResourceHandler::GetInstance()->SetLogHold(false);
        }
    }
    for (const TransactionRow &row : lost)
        LogLost(row);
    m_lastTransactionID = 0;
}

size_t CTransactionManager::GetWaitingRowCount() const
{
    std::lock_guard lock(m_waitingLock);
    return m_waiting.size();
}

bool CTransactionManager::Write(TransactionRow &row, QString &error,
                                const std::function<vexa::platform::SqlResult(long id)> &alongside)
{
    if (!Database::Connection(MainSource, &error).isOpen())
        return false;
    // A row that took its ID in an earlier try is written with it.
    if (row.record.TransactionID > 0)
        return Table().Insert(row, &error);
    // Numbered in the table under the log's lock, so programs sharing the database never give
    // two rows one ID; without database numbering the ID also stays above this program's
    // counter, so the ID of a row deleted since is never given again.
    const long atLeast = m_numberedByDatabase ? 0 : m_lastTransactionID.load();
    if (!Table().InsertNumberedWith(row, atLeast, &error, alongside))
        return false;
    NoteID(row.record.TransactionID);
    return true;
}

bool CTransactionManager::WriteAll(std::vector<TransactionRow> &rows, QString &error)
{
    if (!Database::Connection(MainSource, &error).isOpen())
        return false;
    const long atLeast = m_numberedByDatabase ? 0 : m_lastTransactionID.load();
    if (!Table().InsertNumbered(rows, atLeast, &error))
        return false;
    for (const TransactionRow &row : rows)
        NoteID(row.record.TransactionID);
    return true;
}

void CTransactionManager::NoteID(long id)
{
    long last = m_lastTransactionID.load();
    while (id > last && !m_lastTransactionID.compare_exchange_weak(last, id)) {
    }
}

bool CTransactionManager::WaitIfHeld(const TransactionRow &row)
{
    if (!m_mayBeHeld)
        return false;
    std::lock_guard lock(m_waitingLock);
    if (!m_held)
        return false;
    if (m_waiting.size() >= MaxWaitingRows)
        LogLost(row);
    else
        m_waiting.push_back(row);
    return true;
}

void CTransactionManager::Keep(const TransactionRow &row, const QString &error)
{
    if (WaitIfHeld(row))
        return;
    {
        std::lock_guard lock(m_waitingLock);
        m_waiting.push_back(row);
        if (m_held)
            return;
        m_held = true;
        m_mayBeHeld = true;
    }
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetLogHold(true);
    const QString text = QStringLiteral("The transaction log cannot be written (%1). Sending is "
                                        "held until it can be written again.")
                             .arg(error.isEmpty() ? QStringLiteral("no reason given") : error);
    handler->Log(CDebugTool::Critical, text);
    vexa::platform::Notifier::Post(text, QStringLiteral("Vexa"), vexa::platform::NoticeKind::Error);
}

void CTransactionManager::WriteWaiting()
{
    if (!m_mayBeHeld)
        return;
    size_t written = 0;
    for (;;) {
        TransactionRow row;
        {
            std::lock_guard lock(m_waitingLock);
            if (m_waiting.empty()) {
                if (!m_held)
                    return;
                m_held = false;
                m_mayBeHeld = false;
                break;
            }
            row = m_waiting.front();
        }
        // A write reported failed may still have reached the table: its ID then stands there.
        CTransactionQueryResult stored;
        bool found = false;
        QString error;
        const bool there = !m_numberedByDatabase && row.record.TransactionID > 0
                           && Table().ReadOne(row.record.TransactionID, stored, found) && found;
        if (!there && !Write(row, error)) {
            std::lock_guard lock(m_waitingLock);
            if (!m_waiting.empty())
                m_waiting.front() = row; // keeps the ID it may have taken now
            return;
        }
        ++written;
        if (!there)
            AnnounceSends({row});
        std::lock_guard lock(m_waitingLock);
        if (!m_waiting.empty())
            m_waiting.pop_front();
    }
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetLogHold(false);
    handler->Log(CDebugTool::Note,
                 QStringLiteral("The transaction log can be written again: %1 waiting records "
                                "written, sending goes on")
                     .arg(written));
}

void CTransactionManager::LogLost(const TransactionRow &row) const
{
    // A row that settles a send queue entry is not lost: the entry stays queued, and the next
    // start records it (as unconfirmed when it had gone to the line).
    if (row.alongside || row.claim) {
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Attention,
            QStringLiteral("Transaction record not written: to %1, success %2; its SMS stays in "
                           "the send queue, and the next start records it")
                .arg(row.record.PhoneNum)
                .arg(row.record.Success));
        return;
    }
    CResourceHandler::GetInstance()->Log(
        CDebugTool::Critical,
        QStringLiteral("Transaction record lost: %1 %2, success %3: %4")
            .arg(row.TransactionType == Outgoing ? QStringLiteral("to") : QStringLiteral("from"),
                 row.record.PhoneNum)
            .arg(row.record.Success)
            .arg(row.record.Message));
}

void CTransactionManager::LogClaimedElsewhere(const TransactionRow &row) const
{
    CResourceHandler::GetInstance()->Log(
        CDebugTool::Attention,
        QStringLiteral("Transaction record not written: to %1, success %2; another Vexa program "
                       "on this database recorded that SMS first, and its record stands")
            .arg(row.record.PhoneNum)
            .arg(row.record.Success));
}

void CTransactionManager::SetSendRecordListener(ISendRecordListener *listener)
{
    std::lock_guard lock(m_listenerLock);
    m_listener = listener;
}

void CTransactionManager::AnnounceSends(const std::vector<TransactionRow> &rows)
{
    std::vector<CTransactionQueryResult> sends;
    for (const TransactionRow &row : rows)
        if (row.TransactionType == Outgoing && row.record.TransactionID != 0)
            sends.push_back(row.record);
    if (sends.empty())
        return;
    // A writer inside a transaction of its own (a reply queued with its SMS's rules) has not
    // committed the rows yet: a window reading the log now would not find them.
    vexa::platform::Transaction::AfterCommit(MainSource, [this, sends = std::move(sends)] {
        std::lock_guard lock(m_listenerLock);
        if (m_listener)
            m_listener->SendsRecorded(sends);
    });
}

int CTransactionManager::AddRecord(long AgentID, quint8 TransactionType, const QString &Message,
                                   const QString &PhoneNum, int Success, QString IMSI,
                                   QDateTime DateTime)
{
    return AddRecord(AgentID, TransactionType, Message, PhoneNum, Success, IMSI, DateTime,
                     QString());
}

int CTransactionManager::AddRecord(long AgentID, quint8 TransactionType, const QString &Message,
                                   const QString &PhoneNum, int Success, QString IMSI,
                                   QDateTime DateTime, const QString &Reason)
{
    TransactionRow row
        = NewRow(AgentID, TransactionType, Message, PhoneNum, Success, IMSI, DateTime);
    row.record.Reason = Reason;
    return AddRecords({row});
}

int CTransactionManager::AddRecords(std::vector<TransactionRow> rows,
                                    const std::function<vexa::platform::SqlResult()> &extra)
{
    for (TransactionRow &given : rows) {
        TransactionRow row = NewRow(given.record.AgentID, given.TransactionType,
                                    given.record.Message, given.record.PhoneNum,
                                    given.record.Success, given.record.IMSI, given.record.DateTime);
        row.record.Reason = given.record.Reason;
        row.alongside = std::move(given.alongside);
        row.claim = std::move(given.claim);
        given = std::move(row);
    }
    QString error;
    if (rows.empty()) {
        if (!extra)
            return 0;
        const auto done = vexa::platform::SerialisedWrite::Run(
            MainSource, QStringLiteral("TransactionRecord"), extra);
        return done ? 0 : DatabaseFailed;
    }
    // While rows wait, new ones wait behind them rather than pass them.
    bool waiting = false;
    for (const TransactionRow &row : rows)
        waiting = WaitIfHeld(row) || waiting;
    if (!waiting) {
        std::vector<TransactionRow> batch = rows;
        if (extra) {
            auto last = std::move(batch.back().alongside);
            batch.back().alongside = [last, extra]() {
                vexa::platform::SqlResult done
                    = last ? last() : vexa::platform::SqlResult{true, {}, 0, false};
                return done ? extra() : done;
            };
        }
        if (WriteAll(batch, error)) {
            for (const TransactionRow &row : batch)
                if (row.record.TransactionID == 0)
                    LogClaimedElsewhere(row);
            AnnounceSends(batch);
            return 0;
        }
        for (const TransactionRow &row : rows)
            Keep(row, error);
    }
    // The writers (modems, gateway, agent side, the interface manager) carry on whatever the
    // result, so a row that cannot be written now is logged here, once for every writer.
    for (const TransactionRow &row : rows)
        CResourceHandler::GetInstance()->Log(
            CDebugTool::Attention,
            QStringLiteral("Transaction record not written (code %1): %2 %3, success %4; it "
                           "waits until the log can be written")
                .arg(int(DatabaseFailed))
                .arg(row.TransactionType == Outgoing ? QStringLiteral("to")
                                                     : QStringLiteral("from"),
                     row.record.PhoneNum)
                .arg(row.record.Success));
    return DatabaseFailed;
}

int CTransactionManager::AddRecordWith(
    long AgentID, quint8 TransactionType, const QString &Message, const QString &PhoneNum,
    int Success, QString IMSI, QDateTime DateTime,
    const std::function<vexa::platform::SqlResult(long id)> &alongside)
{
    TransactionRow row
        = NewRow(AgentID, TransactionType, Message, PhoneNum, Success, IMSI, DateTime);
    // While rows wait, the log is away: nothing is written out of their order.
    QString error = QStringLiteral("the transaction log is held");
    if (!m_mayBeHeld && Write(row, error, alongside)) {
        AnnounceSends({row});
        return 0;
    }
    CResourceHandler::GetInstance()->Log(
        CDebugTool::Attention,
        QStringLiteral("Transaction record from %1 not written now (%2)").arg(PhoneNum, error));
    return DatabaseFailed;
}

int CTransactionManager::AddRecordToExtDB(long AgentID, quint8 TransactionType,
                                          const QString &Message, const QString &PhoneNum,
                                          int Success, QString IMSI, QDateTime DateTime)
{
    const QString extSource = QString::fromLatin1(Database::ExtSource);
    if (!OpenShowingError(extSource))
        return DatabaseFailed;
    const CTransactionSet table(extSource);
    TransactionRow row
        = NewRow(AgentID, TransactionType, Message, PhoneNum, Success, IMSI, DateTime);
    return table.EnsureTable() && table.InsertNumbered(row) ? 0 : DatabaseFailed;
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
    QDateTime from;
    QDateTime until;
    if (!selection.Span(from, until))
        return 0;
    std::vector<CTransactionQueryResult> newIncoming;
    std::vector<CTransactionQueryResult> newOutgoing;
    // Only the days the bounds can select are read, through the DateTime index; every row read
    // still passes the whole filter.
    const bool ok = Table().ReadByDate(from, until, [&](const TransactionRow &row) {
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
