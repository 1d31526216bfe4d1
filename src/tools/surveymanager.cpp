// The survey engine's start and stop, settings, definitions, log and call-log tests.
#include "surveymanager.h"

#include "calllogset.h"
#include "ccsurveylogset.h"
#include "ccsurveypendingset.h"
#include "ccsurveyset.h"
#include "core/configmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/schema.h"
#include "toolsoperation.h"
#include "toolstexts.h"

#include <algorithm>

using vexa::platform::Schema;

namespace {

// Section of CCSurvey.ini that holds every setting this file reads or writes.
const QString General = QStringLiteral("General");

// Every message in this file goes to the resource handler's debug log at Note level.
void Log(const QString &text)
{
    CResourceHandler::GetInstance()->Log(CDebugTool::Note, text);
}

QString RecordedAt(const QDateTime &when)
{
    return vexa::tools::EnglishDate(when, QStringLiteral("MMMM dd, yyyy HH:mm:ss"));
}

// The fields a definition's editor changes: all but the ID and LastRetrieveDate.
void CopyDefinition(CCCSurveyInfo &to, const CCCSurveyInfo &from)
{
    // The whole record is assigned, so the ID and LastRetrieveDate are saved first and put back;
    // otherwise an editor's older LastRetrieveDate would clear today's mark, and an
    // AfterSelectedTiming survey would read today's window again.
    const qint32 id = to.CCSurveyID;
    const QDateTime lastRetrieveDate = to.LastRetrieveDate;
    to = from;
    to.CCSurveyID = id;
    to.LastRetrieveDate = lastRetrieveDate;
}

} // namespace

CSurveyManager::~CSurveyManager()
{
    // Stops both threads without writing LastSurveyID; only Stop writes it.
    m_retrievalThread.Stop();
    m_sendThread.Stop();
}

void CSurveyManager::ReadSettings()
{
    // One snapshot of the file serves all five keys; the defaults are sample size 20, last ID 0,
    // duplicate check off and a 31-day limit.
    const CConfigManager::Snapshot ini
        = CConfigManager(QString::fromLatin1(IniFileName)).TakeSnapshot();
    m_sampleSize = ini.Int(General, QStringLiteral("SampleSize"), 20);
    m_lastSurveyID = ini.Int(General, QStringLiteral("LastSurveyID"), 0);
    m_checkDup = ini.Int(General, QStringLiteral("CheckDup"), 0) != 0;
    m_dupLimit = ini.Int(General, QStringLiteral("DupLimit"), 31);
    // The test number is a QString rather than an atomic like the other settings, so it is written
    // under m_textLock, which GetTestNumber also takes.
    std::lock_guard lock(m_textLock);
    m_testNumber = ini.String(General, QStringLiteral("TestNumber"));
}

int CSurveyManager::Load()
{
    ReadSettings();
    Log(QStringLiteral("Init Survey Manager"));
    {
        // Tables and indexes are made in one write operation; the && chain stops at the first
        // statement that fails, and Finish is then given false.
        CToolsOperation op(DatabaseError, CToolsOperation::Writes);
        const QString source = CToolsOperation::Source();
        const bool made
            = op.Exec(Schema::CreateTable(source, CCCSurveySet::Spec()))
              && op.Exec(Schema::CreateTable(source, CCCSurveyLogSet::Spec()))
              && op.Exec(Schema::CreateTable(source, CCCSurveyPendingSet::Spec()))
              && op.Exec(Schema::CreateIndex(QString::fromLatin1(CCCSurveyLogSet::Table),
                                             QStringLiteral("CCSurveyLogSurvey"),
                                             {QStringLiteral("CCSurveyID")}))
              && op.Exec(Schema::CreateIndex(QString::fromLatin1(CCCSurveyLogSet::Table),
                                             QStringLiteral("CCSurveyLogSent"),
                                             {QStringLiteral("SendOutDate")}));
        if (op.Finish(made) != Ok)
            return DatabaseError;
    }
    // Both tables are read into local vectors, and the members change only if both reads succeed,
    // so a failed read leaves the earlier lists in place.
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    std::vector<CCCSurveyInfo> surveys;
    // The survey SMS that were waiting when the program last stopped (or died) wait on.
    std::vector<CSurveyLog> pending;
    if (op.Finish(CCCSurveySet::ReadAll(
                      op, [&](CCCSurveyInfo &&survey) { surveys.push_back(std::move(survey)); })
                  && CCCSurveyPendingSet::ReadAll(
                      op, [&](CSurveyLog &&item) { pending.push_back(std::move(item)); }))
        != Ok)
        return DatabaseError;
    {
        std::lock_guard pendingLock(m_pendingLock);
        // The pending list is replaced rather than appended to, so loading again does not queue
        // the same SMS twice.
        m_pending = std::move(pending);
    }
    std::lock_guard lock(m_listLock);
    for (const CCCSurveyInfo &survey : surveys)
        m_lastSurveyID = std::max<qint32>(m_lastSurveyID, survey.CCSurveyID);
    m_surveys = std::move(surveys);
    m_loaded = true;
    return Ok;
}

int CSurveyManager::Init()
{
    if (const int loaded = Load(); loaded != Ok)
        return loaded;
    // Each retrieval pass reads the current definitions, then drops expired sample counters.
    m_retrievalThread.Start(QStringLiteral("SurveyRetrieve"), RetrievalPeriod, [this] {
        ProcessSurveys();
        PurgeSampleCounters();
    });
    m_sendThread.Start(QStringLiteral("SurveySend"), SendPeriod, [this] {
        // CheckDup is read at each pass, so SetCheckDup takes effect at the next send pass.
        if (m_checkDup)
            RemoveDuplicates();
        SendPending();
    });
    // The call-log test only writes to the debug log; Init returns Ok whether or not the call log
    // opens.
    TestCallLogOpen();
    return Ok;
}

void CSurveyManager::Stop()
{
    // An engine that never loaded holds no ID worth keeping: it must not overwrite the file's.
    if (m_loaded.exchange(false))
        WriteSetting("LastSurveyID", m_lastSurveyID);
    m_retrievalThread.Stop();
    m_sendThread.Stop();
}

void CSurveyManager::WriteSetting(const char *key, int value) const
{
    // Each write opens the ini file afresh and writes the one key; each setter sets the member
    // before the file.
    CConfigManager(QString::fromLatin1(IniFileName))
        .WriteInt(General, QString::fromLatin1(key), value);
}

void CSurveyManager::SetSampleSize(int sampleSize)
{
    m_sampleSize = sampleSize;
    WriteSetting("SampleSize", sampleSize);
}

void CSurveyManager::SetCheckDup(bool checkDup)
{
    m_checkDup = checkDup;
    WriteSetting("CheckDup", checkDup ? 1 : 0);
}

void CSurveyManager::SetDupLimit(int days)
{
    m_dupLimit = days;
    WriteSetting("DupLimit", days);
}

QString CSurveyManager::GetTestNumber() const
{
    std::lock_guard lock(m_textLock);
    return m_testNumber;
}

int CSurveyManager::AddSurvey(CCCSurveyInfo &survey)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // Works on a copy, so the caller's record changes only after the insert commits. The 1900
    // retrieve date never equals today, so an AfterSelectedTiming survey can read on its first
    // matching day.
    CCCSurveyInfo stored = survey;
    stored.LastRetrieveDate = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    const bool ok = op.NextID(QString::fromLatin1(CCCSurveySet::Table),
                              QString::fromLatin1(CCCSurveySet::KeyColumn), m_lastSurveyID.load(),
                              stored.CCSurveyID)
                    && CCCSurveySet::Insert(op, stored);
    if (op.Finish(ok) != Ok)
        return DatabaseError;
    {
        std::lock_guard lock(m_listLock);
        m_lastSurveyID = std::max<qint32>(m_lastSurveyID, stored.CCSurveyID);
        m_surveys.push_back(stored);
    }
    // Only the two fields the database assigned are copied back to the caller.
    survey.CCSurveyID = stored.CCSurveyID;
    survey.LastRetrieveDate = stored.LastRetrieveDate;
    return Ok;
}

int CSurveyManager::UpdateSurvey(const CCCSurveyInfo &survey)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // The database is written first; memory changes only after that commits. An ID not in memory
    // still returns Ok.
    if (op.Finish(CCCSurveySet::UpdateFirst(op, survey)) != Ok)
        return DatabaseError;
    std::lock_guard lock(m_listLock);
    const auto found = std::find_if(m_surveys.begin(), m_surveys.end(), [&](const auto &entry) {
        return entry.CCSurveyID == survey.CCSurveyID;
    });
    if (found != m_surveys.end())
        CopyDefinition(*found, survey);
    return Ok;
}

int CSurveyManager::DeleteSurvey(qint32 surveyID)
{
    CToolsOperation op(DatabaseError, CToolsOperation::Writes);
    // Only the definition goes; SMS already pending for this survey stay in the pending list.
    if (op.Finish(CCCSurveySet::DeleteFirst(op, surveyID)) != Ok)
        return DatabaseError;
    std::lock_guard lock(m_listLock);
    const auto found = std::find_if(m_surveys.begin(), m_surveys.end(), [&](const auto &entry) {
        return entry.CCSurveyID == surveyID;
    });
    if (found != m_surveys.end())
        m_surveys.erase(found);
    return Ok;
}

int CSurveyManager::GetSurvey(qint32 surveyID, CCCSurveyInfo &survey) const
{
    std::lock_guard lock(m_listLock);
    for (const CCCSurveyInfo &entry : m_surveys)
        if (entry.CCSurveyID == surveyID) {
            // The caller's own CCSurveyID is kept; every other field comes from the stored
            // definition.
            const qint32 keep = survey.CCSurveyID;
            survey = entry;
            survey.CCSurveyID = keep;
            return 1;
        }
    return 0;
}

void CSurveyManager::GetSurveyList(std::vector<CCCSurveyInfo> &surveys) const
{
    std::lock_guard lock(m_listLock);
    // Appends copies and keeps what the caller already holds, so a caller can work through the
    // definitions without holding m_listLock.
    surveys.insert(surveys.end(), m_surveys.begin(), m_surveys.end());
}

int CSurveyManager::GetSurveyLog(qint32 surveyID, std::vector<CSurveyLog> &log) const
{
    CToolsOperation op(DatabaseError, CToolsOperation::Reads);
    std::vector<CSurveyLog> rows;
    // Rows gather in a local vector, so a failed read leaves log unchanged.
    if (op.Finish(CCCSurveyLogSet::ReadSurvey(
            op, surveyID, [&](CSurveyLog &&item) { rows.push_back(std::move(item)); }))
        != Ok)
        return DatabaseError;
    log.insert(log.end(), rows.begin(), rows.end());
    return Ok;
}

bool CSurveyManager::OpenCallLog()
{
    if (CCallLogSet::Open())
        return true;
    Log(QStringLiteral("Open CallLog DB Error"));
    return false;
}

int CSurveyManager::TestCallLogOpen()
{
    Log(QStringLiteral("Begin Testing CallLog Recordset Open"));
    // Every path returns Ok; an unreachable call log or a failed probe shows only as a debug-log
    // line.
    if (!OpenCallLog())
        return Ok;
    const auto read = CCallLogSet::Probe();
    if (!read) {
        Log(QStringLiteral("CallLog recordset error: %1").arg(read.error));
        return Ok;
    }
    Log(QStringLiteral("CallLog Recordset Open OK"));
    return Ok;
}

namespace {

// Lists each call in the debug log, with its mark.
void LogCalls(
    const std::function<vexa::platform::SqlResult(const std::function<void(CCallLogRow &&)> &)>
        &select)
{
    // select is handed a row callback; each row is logged as it arrives, with its RecMarked value.
    const auto read = select([](CCallLogRow &&row) {
        Log(QStringLiteral("Record retrieved - Mobile: %1, RecDate: %2, Agent: %3, Split: %4, "
                           "Duration: %5, RecMarked: %6")
                .arg(row.CallerDN, RecordedAt(row.RecDate), row.AgentID, row.Split)
                .arg(row.Duration)
                .arg(row.RecMarked));
    });
    // A failed select adds one error line after any rows already logged.
    if (!read)
        Log(QStringLiteral("CallLog recordset error: %1").arg(read.error));
}

} // namespace

int CSurveyManager::TestCallLogRetrieval()
{
    Log(QStringLiteral("Begin Retrieval Testing for CCSurvey"));
    if (OpenCallLog()) {
        // The number is copied once under m_textLock, before the select runs.
        const QString number = GetTestNumber();
        LogCalls([&](const auto &onRow) { return CCallLogSet::SelectCaller(number, onRow); });
    }
    return Ok;
}

int CSurveyManager::TestCallLogRetrieval2()
{
    Log(QStringLiteral("Begin Retrieval Testing 2 for CCSurvey"));
    if (OpenCallLog()) {
        const QDate today = vexa::platform::Clock::Now().date();
        LogCalls([&](const auto &onRow) { return CCallLogSet::SelectDay(today, onRow); });
    }
    return Ok;
}
