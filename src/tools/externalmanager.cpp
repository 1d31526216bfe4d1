#include "externalmanager.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "externalset.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <algorithm>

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
    const int created = CExternalSet::Create() ? Ok : DatabaseError;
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
        // The row is marked taken in a transaction that commits only once the job is taken,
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
        header.InterfaceName = RouteInterfaceName(handler->GetMode(), record.DCS);
        body.DCS = record.DCS;
        body.Message = record.MsgContent;
        body.Numbers = SplitMobile(record.Mobile);
        if (const int code = manager->SubmitJob(header, body); code != 0) {
            // Left waiting, and tried again after the next start.
            m_refused.insert(record.ItemID);
            Log(QStringLiteral("External item %1 not sent (code %2)").arg(record.ItemID).arg(code));
            continue;
        }
        if (const auto committed = claim.Commit(); !committed)
            Log(QStringLiteral("External item %1 was sent but could not be marked taken: %2")
                    .arg(record.ItemID)
                    .arg(committed.error));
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
