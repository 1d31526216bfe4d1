#pragma once

#include "calllogcriteria.h"
#include "ccsurveyinfo.h"
#include "platform/workerthread.h"
#include "surveylog.h"
#include "surveysamplesize.h"

#include <atomic>
#include <mutex>
#include <vector>

// The call-centre survey: for every survey definition, reads the exchange's call log during the
// survey's weekday windows, picks a sample of the calls made from mobile numbers, marks them,
// queues one survey SMS per picked call, drops callers surveyed recently, sends the due SMS and
// logs each one sent in [CCSurveyLog].
//
// The definitions live in [CCSurvey] and in memory; the settings in CCSurvey.ini [General]. Init
// loads both and starts the retrieval thread (every 120000 ms) and the send thread (every
// 60000 ms). The dialogs call the definition operations on the user-interface thread.
class CSurveyManager
{
public:
    enum Result
    {
        Ok = 0,
        DatabaseError = 905
    };
    static constexpr std::chrono::milliseconds RetrievalPeriod{120000};
    static constexpr std::chrono::milliseconds SendPeriod{60000};
    static constexpr const char *IniFileName = "CCSurvey.ini";

    CSurveyManager() = default;
    ~CSurveyManager(); // stops and joins both threads
    CSurveyManager(const CSurveyManager &) = delete;
    CSurveyManager &operator=(const CSurveyManager &) = delete;

    // Load, then both threads, then a test of the call log for the debug log. 0 or 905 (the
    // threads not started).
    int Init();
    // Init's first part: the settings, the tables made when missing, the definitions read, the
    // highest survey ID taken over. 0 or 905.
    int Load();
    // Writes LastSurveyID, ends both threads and joins them.
    void Stop();
    // Whether either thread runs.
    bool IsRunning() const { return m_retrievalThread.IsRunning() || m_sendThread.IsRunning(); }

    // Definitions. AddSurvey gives the record its new ID and LastRetrieveDate 1900-01-01.
    // UpdateSurvey writes every field but the ID and LastRetrieveDate; an unknown ID changes
    // nothing and gives 0, and so does DeleteSurvey's. 0 or 905.
    int AddSurvey(CCCSurveyInfo &survey);
    int UpdateSurvey(const CCCSurveyInfo &survey);
    int DeleteSurvey(qint32 surveyID);
    // 1 and every field but the ID, or 0 with the record untouched.
    int GetSurvey(qint32 surveyID, CCCSurveyInfo &survey) const;
    void GetSurveyList(std::vector<CCCSurveyInfo> &surveys) const;
    // Appends the survey's sent SMS in table order. 0 or 905.
    int GetSurveyLog(qint32 surveyID, std::vector<CSurveyLog> &log) const;

    // Settings; each setter writes its key at once.
    int GetSampleSize() const { return m_sampleSize; }
    void SetSampleSize(int sampleSize);
    bool GetCheckDup() const { return m_checkDup; }
    void SetCheckDup(bool checkDup);
    int GetDupLimit() const { return m_dupLimit; }
    void SetDupLimit(int days);
    qint32 GetLastSurveyID() const { return m_lastSurveyID; }
    // The caller number TestCallLogRetrieval lists: CCSurvey.ini [General] TestNumber.
    QString GetTestNumber() const;

    // Call-log tests for the debug log; 0, also when the exchange cannot be reached, or 905.
    int TestCallLogOpen();
    int TestCallLogRetrieval();
    int TestCallLogRetrieval2();

    // One pass of the retrieval thread: each definition in list order, then the expired sample
    // counters dropped.
    void ProcessSurveys();
    void ProcessSurvey(const CCCSurveyInfo &survey);
    static void BuildCriteria(CCallLogCriteria &criteria, const CCCSurveyInfo &survey, int window,
                              const QDateTime &now);
    // 0 after a good read of the call log (the picked calls marked and queued), else 905.
    int RetrieveCallLog(const CCallLogCriteria &criteria);
    void PurgeSampleCounters();
    int UpdateLastRetrieveDate(qint32 surveyID);

    // One pass of the send thread: duplicates dropped when CheckDup is on, then the due SMS sent.
    int RemoveDuplicates();
    // Hands the due SMS to the external interface manager, one job per run of one survey, and
    // logs the ones it took. While the manager is not started, or this program may not send
    // now, they stay pending.
    void SendPending();
    int WriteSurveyLog(const std::vector<CSurveyLog> &sent);

    std::vector<CSurveyLog> GetPendingList() const;
    std::vector<CSurveySampleSize> GetSampleCounters() const;

private:
    void ReadSettings();
    void WriteSetting(const char *key, int value) const;
    // The call log reached, or the log line that says why not.
    static bool OpenCallLog();

    mutable std::mutex m_listLock;
    std::vector<CCCSurveyInfo> m_surveys; // in table order, then in the order added

    mutable std::mutex m_pendingLock;
    std::vector<CSurveyLog> m_pending;

    // Used by the retrieval pass; locked only so a pass run by hand never meets the thread's.
    mutable std::mutex m_counterLock;
    std::vector<CSurveySampleSize> m_counters;

    std::atomic<bool> m_loaded{false};
    std::atomic<int> m_sampleSize{20};
    std::atomic<qint32> m_lastSurveyID{0};
    std::atomic<bool> m_checkDup{false};
    std::atomic<int> m_dupLimit{31};
    mutable std::mutex m_textLock;
    QString m_testNumber;

    vexa::platform::WorkerThread m_retrievalThread;
    vexa::platform::WorkerThread m_sendThread;
};
