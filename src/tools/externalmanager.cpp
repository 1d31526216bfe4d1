#include "externalmanager.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "eim/interfaceroute.h"
#include "externalset.h"
#include "platform/clock.h"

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
    std::vector<CExtRecord> queued;
    {
        std::lock_guard lock(m_queueLock);
        queued.assign(m_queue.begin(), m_queue.end());
        m_queue.clear();
    }
    ReturnToWaiting(queued);
}

int CExternalManager::ScanExternal()
{
    if (!EIManagerRunning())
        return Ok; // taken now, the rows could not be sent
    std::vector<CExtRecord> waiting;
    if (!CExternalSet::SelectWaiting(
            [&](CExtRecord &&record) { waiting.push_back(std::move(record)); }))
        return DatabaseError;
    for (CExtRecord &record : waiting) {
        bool taken = false;
        if (!CExternalSet::Move(record.ItemID, CExternalSet::Waiting, CExternalSet::Taken, taken))
            return DatabaseError;
        if (!taken)
            continue; // another program sharing the table took it first
        record.TransactType = CExternalSet::Taken;
        std::lock_guard lock(m_queueLock);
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

    std::vector<CExtRecord> notSent;
    {
        std::lock_guard lock(m_queueLock);
        for (const CExtRecord &record : m_queue) {
            if (record.DCS > UnicodeTextViaHTTP) {
                Log(QStringLiteral("External item %1 not sent: message type %2 is not one of 0 "
                                   "to 4")
                        .arg(record.ItemID)
                        .arg(record.DCS));
                continue;
            }
            CEIManager *manager = handler->GetEIManager();
            if (!manager || !manager->IsStarted()) {
                notSent.push_back(record);
                continue;
            }
            header.InterfaceName = RouteInterfaceName(handler->GetMode(), record.DCS);
            body.DCS = record.DCS;
            body.Message = record.MsgContent;
            body.Numbers = SplitMobile(record.Mobile);
            if (const int code = manager->SubmitJob(header, body); code != 0)
                Log(QStringLiteral("External item %1 not sent (code %2)")
                        .arg(record.ItemID)
                        .arg(code));
        }
        m_queue.clear();
    }
    ReturnToWaiting(notSent);
}

void CExternalManager::ReturnToWaiting(const std::vector<CExtRecord> &records)
{
    for (const CExtRecord &record : records) {
        bool moved = false;
        if (!CExternalSet::Move(record.ItemID, CExternalSet::Taken, CExternalSet::Waiting, moved))
            Log(QStringLiteral("External item %1 could not be put back to waiting")
                    .arg(record.ItemID));
    }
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
