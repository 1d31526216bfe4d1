#include "externalmanager.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "externalhandover.h"
#include "externalset.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/serialisedwrite.h"

#include <algorithm>

using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;

namespace {

void Log(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note, text);
}

bool EIManagerRunning()
{
    return CResourceHandler::GetInstance()->IsEIManagerStarted() != 0;
}

} // namespace

CExternalManager::~CExternalManager()
{
    Stop();
}

int CExternalManager::Start()
{
    const int created = CExternalSet::Create() && CExternalHandOver::Create() ? Ok : DatabaseError;
    m_scanThread.Start(
        QStringLiteral("ExternalScan"), ScanPeriod, [this] { ScanExternal(); },
        [] { Log(QStringLiteral("External Manager Worker Thread exited")); });
    m_sendThread.Start(
        QStringLiteral("ExternalSend"), SendPeriod, [this] { SendQueued(); },
        [] { Log(QStringLiteral("External Manager Worker Thread 2 exited")); });
    return created;
}

void CExternalManager::Stop()
{
    m_scanThread.Stop();
    m_sendThread.Stop();
    // The queued rows are still waiting in the table: the next start queues them again.
    std::lock_guard lock(m_queueLock);
    m_queue.clear();
}

int CExternalManager::ScanExternal()
{
    if (!EIManagerRunning())
        return Ok; // queued now, the rows could not be sent
    std::vector<CExtRecord> waiting;
    if (!CExternalSet::SelectWaiting(
            [&](CExtRecord &&record) { waiting.push_back(std::move(record)); }))
        return DatabaseError;
    std::lock_guard lock(m_queueLock);
    for (CExtRecord &record : waiting) {
        // A row stays waiting until its job is taken: one queued already, or refused in this
        // run, is not queued again.
        const bool queued
            = std::any_of(m_queue.begin(), m_queue.end(),
                          [&](const CExtRecord &other) { return other.ItemID == record.ItemID; });
        if (!queued && !m_refused.contains(record.ItemID))
            m_queue.push_back(std::move(record));
    }
    return Ok;
}

void CExternalManager::SendQueued()
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    JOB_HEADER header;
    header.SubmitTime = vexa::platform::Clock::Now();
    header.JobType = SMSJobType;
    header.IgnoreDNC = 0;
    header.Origin = ExternalTableOrigin;
    SMS_JOB body;
    body.Priority = NormalPriority;

    std::lock_guard lock(m_queueLock);
    for (const CExtRecord &record : m_queue) {
        CEIManager *manager = handler->GetEIManager();
        if (!manager || !manager->IsStarted())
            break; // the rows wait in the table for the next scan
        // One lock order with every engine: the database lock, then the transactions.
        auto databaseLock = handler->LockDatabase();
        // The row is marked taken in a transaction that commits only once the job is queued,
        // so a row is never marked and then lost, and a program sharing the table that took
        // it first keeps it.
        vexa::platform::Transaction claim(QString::fromLatin1(vexa::platform::Database::ExtSource));
        bool taken = false;
        if (!claim.IsActive()
            || !CExternalSet::Move(record.ItemID, CExternalSet::Waiting, CExternalSet::Taken, taken)
            || !taken)
            continue;
        if (record.DCS > UnicodeTextViaHTTP) {
            Log(QStringLiteral("External item %1 not sent: message type %2 is not one of 0 "
                               "to 4")
                    .arg(record.ItemID)
                    .arg(record.DCS));
            claim.Commit(); // it can never be sent
            continue;
        }
        // The job was queued before a stop that came before the mark: it is only marked now.
        bool queuedBefore = false;
        QString handOverID;
        if (!CExternalHandOver::FindUnmarked(record, queuedBefore, handOverID))
            continue; // left waiting for the next pass
        if (queuedBefore) {
            Log(QStringLiteral("External item %1 was queued before a stop; it is marked taken now")
                    .arg(record.ItemID));
        } else {
            handOverID = CExternalHandOver::NewID();
            header.InterfaceName = RouteInterfaceName(handler->GetMode(), record.DCS);
            body.DCS = record.DCS;
            body.Message = record.MsgContent;
            body.Numbers = SplitMobile(record.Mobile);
            int code = 0;
            const SqlResult queued = SerialisedWrite::Run(
                QString::fromLatin1(vexa::platform::Database::MainSource),
                QString::fromLatin1(CExternalHandOver::Table), [&] {
                    code = manager->SubmitJob(header, body);
                    if (code != 0)
                        return SqlResult{false, QStringLiteral("the job was refused")};
                    return CExternalHandOver::Record(record, handOverID);
                });
            if (code == CEIManager::NotStarted) {
                // This program may not send now: the rows stay waiting, and the first scan once
                // it may queues them again.
                Log(QStringLiteral("External item %1 not sent now: this program may not send; it "
                                   "goes once it may")
                        .arg(record.ItemID));
                break;
            }
            if (code != 0) {
                // Left waiting, and tried again after the next start.
                m_refused.insert(record.ItemID);
                Log(QStringLiteral("External item %1 not sent (code %2)")
                        .arg(record.ItemID)
                        .arg(code));
                continue;
            }
            if (!queued) {
                Log(QStringLiteral("External item %1 not sent: its job could not be stored: %2")
                        .arg(record.ItemID)
                        .arg(queued.error));
                continue;
            }
        }
        // The hand-over's mark goes in the commit that marks the row (a record of an earlier
        // version has no ID to mark).
        SqlResult committed = handOverID.isEmpty() ? SqlResult{true, {}, 0, false}
                                                   : CExternalHandOver::Mark(handOverID);
        if (committed)
            committed = claim.Commit();
        if (!committed) {
            Log(QStringLiteral("External item %1 was queued but could not be marked taken (it is "
                               "marked at the next pass): %2")
                    .arg(record.ItemID)
                    .arg(committed.error));
            continue;
        }
        CExternalHandOver::Forget(record, handOverID);
    }
    m_queue.clear();
}

int CExternalManager::AddExternal(const QString &message, const QString &mobile)
{
    CExtRecord record;
    record.MsgContent = message;
    record.Mobile = mobile;
    record.TransactType = CExternalSet::Written;
    record.DateTime = vexa::platform::Clock::Now();
    return CExternalSet::Insert(record) ? Ok : DatabaseError;
}

std::deque<CExtRecord> CExternalManager::GetQueue() const
{
    std::lock_guard lock(m_queueLock);
    return m_queue;
}

QStringList CExternalManager::SplitMobile(const QString &mobile)
{
    QStringList numbers = mobile.split(QLatin1Char(';'));
    if (numbers.back().isEmpty() && numbers.size() > 1)
        numbers.removeLast();
    return numbers;
}
