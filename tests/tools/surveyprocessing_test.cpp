// The survey decides whom the call centre texts. A caller picked outside the survey's window, a
// land line, a second survey to someone surveyed last week or an SMS recorded as sent that never
// left are all faults a customer notices; so is a sample that ignores its size.
#include "addressbook/addressbookmanager.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "support/permitlapse.h"
#include "support/waituntil.h"
#include "surveyfixture.h"

#include <QFile>
#include <QSqlQuery>
#include <tuple>
#include <vector>

using vexa::platform::Database;

namespace {

using SurveyProcessingTest = SurveyTest;
VEXA_INSTANTIATE_ON_BACKENDS(SurveyProcessingTest);

// Only the time of day of these values is used. Although the date here is 1 January, an SMS due at
// Time(18, 30) comes out as 4 May 18:30 in the tests below.
QDateTime Time(int h, int m)
{
    return QDateTime(QDate(2026, 1, 1), QTime(h, m));
}

// Each case: the Monday survey changed, the calls on the clock's day, the moment of one
// retrieval pass, and the calls it picks (and marks).
TEST_P(SurveyProcessingTest, WhichCallsAPassPicks)
{
    // Each case lists its name, a change to the Monday survey, the moment of its one pass, its
    // calls and the UCIDs that pass must queue, in order.
    const struct
    {
        const char *name;
        // The change runs on the Monday survey before it is added. In the agent cases a blank
        // stays part of an entry, so "101, 102" matches 101 but not 102, and "," matches an empty
        // agent.
        std::function<void(CCCSurveyInfo &)> change;
        QTime now;
        // Each call takes the Call defaults for any field it does not give: caller 6591234567, 60
        // seconds, agent 101, split 1, unmarked.
        std::vector<Call> calls;
        // In the mobile case, +6591234567 has 9 as its eighth character from the end and
        // 6581234567 has 8, so both are picked, while 6561234567 has 6 and is dropped. Of the
        // numbers shorter than eight characters, 9123 is picked while 7123 and the empty one are
        // not.
        QStringList picked;
    } cases[] = {
        {"an active survey in its window", {}, QTime(10, 0), {{QTime(9, 30), "c1"}}, {"c1"}},
        {"a suspended survey",
         [](CCCSurveyInfo &s) { s.Status = CCCSurveyInfo::Suspend; },
         QTime(10, 0),
         {{QTime(9, 30), "c1"}},
         {}},
        {"a date range around now",
         [](CCCSurveyInfo &s) {
             // The range ends exactly at the pass's moment, 10:00, so an end equal to now still
             // counts as inside.
             s.SetStartEndDate = true;
             s.StartDate = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
             s.EndDate = QDateTime(QDate(2026, 5, 4), QTime(10, 0));
         },
         QTime(10, 0),
         {{QTime(9, 30), "c1"}},
         {"c1"}},
        {"a date range that ended",
         [](CCCSurveyInfo &s) {
             // The range ends at 09:59:59, one second before the pass, so the survey is over and
             // nothing is picked.
             s.SetStartEndDate = true;
             s.StartDate = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
             s.EndDate = QDateTime(QDate(2026, 5, 4), QTime(9, 59, 59));
         },
         QTime(10, 0),
         {{QTime(9, 30), "c1"}},
         {}},
        {"a window on another weekday",
         [](CCCSurveyInfo &s) { s.TimeMode[0] = 3; },
         QTime(10, 0),
         {{QTime(9, 30), "c1"}},
         {}},
        {"only the first window of the day counts",
         [](CCCSurveyInfo &s) {
             // The first window now ends at 09:45, and a second window with mode 2 covers 09:45 to
             // 17:00. The 09:50 call falls only in the second window and is not picked.
             s.TimeTo[0] = Time(9, 45);
             s.TimeMode[1] = 2;
             s.TimeFrom[1] = Time(9, 45);
             s.TimeTo[1] = Time(17, 0);
         },
         QTime(10, 0),
         {{QTime(9, 50), "c1"}},
         {}},
        {"30 seconds into the window", {}, QTime(9, 0, 30), {{QTime(9, 0, 10), "c1"}}, {"c1"}},
        {"the window's closing second", {}, QTime(17, 0), {{QTime(16, 59), "c1"}}, {}},
        {"calls at the window's bounds",
         {},
         QTime(16, 59, 59),
         {{QTime(9, 0), "open"}, {QTime(9, 0, 1), "inside"}, {QTime(17, 0), "close"}},
         {"inside"}},
        {"a window whose end comes before its start",
         [](CCCSurveyInfo &s) {
             // From 17:00 to 09:00 the end comes before the start, and the noon pass picks
             // nothing.
             s.TimeFrom[0] = Time(17, 0);
             s.TimeTo[0] = Time(9, 0);
         },
         QTime(12, 0),
         {{QTime(9, 30), "c1"}},
         {}},
        {"mobile numbers by their eighth character from the end",
         {},
         QTime(12, 0),
         {{QTime(9, 30), "plus", "+6591234567"},
          {QTime(9, 31), "eight", "6581234567"},
          {QTime(9, 32), "landline", "6561234567"},
          {QTime(9, 33), "short", "9123"},
          {QTime(9, 34), "shortland", "7123"},
          {QTime(9, 35), "none", ""}},
         {"plus", "eight", "short"}},
        {"agents 101 and 102",
         [](CCCSurveyInfo &s) { s.AgentID = "101,102"; },
         QTime(12, 0),
         {{QTime(9, 30), "a102", "6591234567", 60, "102"},
          {QTime(9, 31), "a103", "6591234567", 60, "103"}},
         {"a102"}},
        {"a blank after the comma",
         [](CCCSurveyInfo &s) { s.AgentID = "101, 102"; },
         QTime(12, 0),
         {{QTime(9, 30), "a102", "6591234567", 60, "102"},
          {QTime(9, 31), "a101", "6591234567", 60, "101"}},
         {"a101"}},
        {"a single comma matches an empty agent",
         [](CCCSurveyInfo &s) { s.AgentID = ","; },
         QTime(12, 0),
         {{QTime(9, 30), "none", "6591234567", 60, ""},
          {QTime(9, 31), "a101", "6591234567", 60, "101"}},
         {"none"}},
        {"agents compare ignoring case",
         [](CCCSurveyInfo &s) { s.AgentID = "ab"; },
         QTime(12, 0),
         {{QTime(9, 30), "AB", "6591234567", 60, "AB"}},
         {"AB"}},
        {"splits 1 and 2",
         [](CCCSurveyInfo &s) { s.SplitID = "1,2"; },
         QTime(12, 0),
         {{QTime(9, 30), "s2", "6591234567", 60, "101", "2"},
          {QTime(9, 31), "s3", "6591234567", 60, "101", "3"}},
         {"s2"}},
        {"the minimum duration",
         [](CCCSurveyInfo &s) { s.CallDuration = 60; },
         QTime(12, 0),
         {{QTime(9, 30), "short", "6591234567", 59}, {QTime(9, 31), "long", "6591234567", 60}},
         {"long"}},
        {"a call marked before",
         {},
         QTime(12, 0),
         {{QTime(9, 30), "marked", "6591234567", 60, "101", "1", 1}, {QTime(9, 31), "fresh"}},
         {"fresh"}},
    };
    for (const auto &c : cases) {
        // Each case starts afresh: no calls, and no SMS waiting from the case before.
        ASSERT_TRUE(Database::Exec("CallLog", "DELETE FROM \"CallLog\""));
        ASSERT_TRUE(Database::Exec(Database::MainSource, "DELETE FROM \"CCSurveyPending\""));
        // The restart removes any state held by the previous case's engine, so each case sees only
        // its own survey and calls.
        Restart();
        const CCCSurveyInfo survey = AddSurvey(c.change);
        QStringList marked;
        for (const Call &call : c.calls) {
            AddCall(call);
            if (call.marked)
                marked << call.ucid;
        }
        m_clock.Set(QDateTime(QDate(2026, 5, 4), c.now));
        // One retrieval pass at the case's moment on 4 May.
        m_engine->ProcessSurveys();
        EXPECT_EQ(Pending(), c.picked) << c.name;
        // The expected marks are the calls marked beforehand plus each picked one. Both lists are
        // compared sorted, so a call marked but not queued, or queued but not marked, fails the
        // case.
        for (const QString &ucid : c.picked)
            if (!marked.contains(ucid))
                marked << ucid;
        QStringList marks = Marked();
        marks.sort();
        marked.sort();
        EXPECT_EQ(marks, marked) << c.name << ": only the picked calls are marked";
        // Deleting the survey leaves the next case's survey as the only one, so an earlier survey
        // cannot match its calls.
        ASSERT_EQ(m_engine->DeleteSurvey(survey.CCSurveyID), 0);
    }
}

TEST_P(SurveyProcessingTest, APickedCallIsQueuedWithItsDetailsAndMarkedAtOnce)
{
    const CCCSurveyInfo survey = AddSurvey();
    AddCall({QTime(9, 30), "u1", "6591234567", 75, "101", "7"});
    At(10, 15, 40);
    m_engine->ProcessSurveys();

    const std::vector<CSurveyLog> pending = m_engine->GetPendingList();
    ASSERT_EQ(pending.size(), 1u);
    // The queued entry has no log ID yet (0); a log row appears only when the SMS is sent.
    EXPECT_EQ(pending[0].CCSurveyLogID, 0);
    EXPECT_EQ(pending[0].CCSurveyID, survey.CCSurveyID);
    EXPECT_EQ(pending[0].UCID, "u1");
    EXPECT_EQ(pending[0].MobileNum, "6591234567");
    EXPECT_EQ(pending[0].RecDate, QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
    // The pass at 10:15:40 makes the SMS due at 10:15:00, the pass's time with its seconds
    // dropped.
    EXPECT_EQ(pending[0].SendOutDate, QDateTime(QDate(2026, 5, 4), QTime(10, 15)))
        << "mode 0: due from the pass's minute";
    EXPECT_EQ(pending[0].Message, survey.CCSurveyMsg);
    EXPECT_EQ(pending[0].AgentID, "101");
    EXPECT_EQ(pending[0].Split, "7");
    EXPECT_TRUE(Log().contains("NOTE: Record retrieved - Mobile: 6591234567, RecDate: May 04, "
                               "2026 09:30:00, Agent: 101, Split: 7, Duration: 75"));

    QStringList row;
    // Reads the seven columns of the single call row: time, UCID, caller, duration, agent, split
    // and mark.
    Database::Select("CallLog", "SELECT * FROM \"CallLog\"", {}, [&](const QSqlQuery &q) {
        for (int i = 0; i < 7; ++i)
            row << q.value(i).toString();
        return true;
    });
    EXPECT_EQ(row,
              QStringList({"2026-05-04T09:30:00.000", "u1", "6591234567", "75", "101", "7", "1"}))
        << "marking changes RecMarked alone";

    // A second pass at the same moment leaves the queue as it was.
    m_engine->ProcessSurveys();
    EXPECT_EQ(Pending(), QStringList{"u1"}) << "a marked call is not picked again";
}

TEST_P(SurveyProcessingTest, ASampleOfFiveOverThreePassesPicksTwoThenThreeThenNone)
{
    AddSurvey([](CCCSurveyInfo &s) { s.SampleSize = 5; });
    // Adds the hour's calls at half past the hour before, runs a pass on the hour, purges the
    // counters and returns how many SMS were newly queued.
    const auto pass = [&](int hour, const QStringList &ucids) {
        for (const QString &ucid : ucids)
            AddCall({QTime(hour - 1, 30), ucid});
        At(hour, 0);
        const qsizetype before = Pending().size();
        m_engine->ProcessSurveys();
        m_engine->PurgeSampleCounters();
        return Pending().size() - before;
    };
    // With a sample of 5, the first pass takes both calls and leaves 3. The second takes the first
    // 3 of its 4 calls in table order, so b4 stays unmarked. The third finds 0 left and leaves c1
    // unmarked.
    EXPECT_EQ(pass(10, {"a1", "a2"}), 2);
    EXPECT_EQ(pass(11, {"b1", "b2", "b3", "b4"}), 3);
    EXPECT_EQ(pass(12, {"c1"}), 0);
    EXPECT_EQ(Marked(), QStringList({"a1", "a2", "b1", "b2", "b3"}));
    // One counter stands for the survey's window, at 0.
    ASSERT_EQ(m_engine->GetSampleCounters().size(), 1u);
    EXPECT_EQ(m_engine->GetSampleCounters()[0].Remaining, 0);

    // A purge at 17:00 exactly keeps the counter; one at 17:00:01 removes it.
    At(17, 0);
    m_engine->PurgeSampleCounters();
    EXPECT_EQ(m_engine->GetSampleCounters().size(), 1u) << "kept until the window has ended";
    At(17, 0, 1);
    m_engine->PurgeSampleCounters();
    EXPECT_TRUE(m_engine->GetSampleCounters().empty());

    // Next Monday the window starts with the full sample again.
    AddCall({QTime(9, 30), "next"}, QDate(2026, 5, 11));
    // Seven days on, 11 May at 10:00, the same window opens with a fresh counter, so the new call
    // is queued.
    At(10, 0, 0, 7);
    m_engine->ProcessSurveys();
    EXPECT_TRUE(Pending().contains("next"));
}

TEST_P(SurveyProcessingTest, ASampleOfNothingPicksNothingAndKeepsItsCounterToTheWindowsEnd)
{
    const CCCSurveyInfo survey = AddSurvey([](CCCSurveyInfo &s) { s.SampleSize = 0; });
    AddCall({QTime(9, 30), "c1"});
    // The clock stands at 10:00, inside the window, yet a sample of 0 leaves the call unpicked and
    // unmarked.
    m_engine->ProcessSurveys();
    m_engine->PurgeSampleCounters();
    EXPECT_TRUE(Pending().isEmpty());
    EXPECT_TRUE(Marked().isEmpty());
    const std::vector<CSurveySampleSize> counters = m_engine->GetSampleCounters();
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0].CCSurveyID, survey.CCSurveyID);
    EXPECT_EQ(counters[0].Window, 1);
    EXPECT_EQ(counters[0].Remaining, 0);
    // The counter for window 1 holds 0 and expires at 17:00, the window's end, so the purge keeps
    // it.
    EXPECT_EQ(counters[0].Expiry, QDateTime(QDate(2026, 5, 4), QTime(17, 0)));
}

CCCSurveyInfo LastRead(CSurveyManager &engine, qint32 id)
{
    // If the ID is unknown, GetSurvey leaves the record with its defaults.
    CCCSurveyInfo survey;
    engine.GetSurvey(id, survey);
    return survey;
}

TEST_P(SurveyProcessingTest, AfterSelectedTimingReadsOnceADayAfterTheWindow)
{
    const CCCSurveyInfo survey = AddSurvey([](CCCSurveyInfo &s) {
        s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
        s.SendOutTime = Time(18, 30);
    });
    AddCall({QTime(9, 30), "c1"});
    AddCall({QTime(16, 59), "c2"});
    // In this mode a pass inside the window, or even at 17:00:59, reads nothing; the day is read
    // at the first pass from 17:01 on.
    for (const QTime now : {QTime(12, 0), QTime(17, 0, 59)}) {
        m_clock.Set(QDateTime(QDate(2026, 5, 4), now));
        m_engine->ProcessSurveys();
        EXPECT_TRUE(Pending().isEmpty()) << now.toString().toStdString();
    }
    At(17, 1);
    m_engine->ProcessSurveys();
    EXPECT_EQ(Pending(), QStringList({"c1", "c2"}));
    // The due time is the day's 18:30 taken from SendOutTime, not the pass time.
    EXPECT_EQ(m_engine->GetPendingList()[0].SendOutDate,
              QDateTime(QDate(2026, 5, 4), QTime(18, 30)));
    EXPECT_EQ(LastRead(*m_engine, survey.CCSurveyID).LastRetrieveDate, m_clock.Now());

    // This call is added after the day was recorded as read at 17:01, so the 19:00 pass does not
    // pick it.
    AddCall({QTime(16, 0), "late"});
    At(19, 0);
    m_engine->ProcessSurveys();
    EXPECT_EQ(Pending(), QStringList({"c1", "c2"})) << "once a day, new calls or not";

    Restart();
    EXPECT_EQ(LastRead(*m_engine, survey.CCSurveyID).LastRetrieveDate,
              QDateTime(QDate(2026, 5, 4), QTime(17, 1)))
        << "the day read is in the table";
    // A week later the pass reads the new Monday and queues week2 behind the two SMS still waiting
    // from before the restart.
    At(17, 1, 0, 7);
    AddCall({QTime(10, 0), "week2"}, QDate(2026, 5, 11));
    m_engine->ProcessSurveys();
    EXPECT_EQ(Pending(), QStringList({"c1", "c2", "week2"}))
        << "those picked before the restart still wait";
}

TEST_P(SurveyProcessingTest, SMSOfAPassedSendingTimeAreDueAtOnceAndOthersAtTheirTime)
{
    AddSurvey([](CCCSurveyInfo &s) {
        s.AgentID = "101";
        s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
        s.SendOutTime = Time(18, 30);
    });
    AddSurvey([](CCCSurveyInfo &s) {
        s.CCSurveyMsg = "Early";
        s.AgentID = "202";
        s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
        s.SendOutTime = Time(12, 0);
    });
    AddCall({QTime(9, 30), "late"});
    AddCall({QTime(9, 31), "early", "6581234567", 60, "202"});
    m_senders->Start();
    // At 17:30 the early survey's 12:00 sending time has passed, so its SMS goes in the same step,
    // while late waits for 18:30.
    At(17, 30);
    m_engine->ProcessSurveys();
    m_engine->SendPending();
    // Sent returns the jobs recorded since it was last called, so each later check counts only new
    // jobs.
    std::vector<vexa::test::SentJob> sent = m_senders->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.Message, "Early");

    // At 18:30:00 exactly the SMS is not yet due; one second later it goes and leaves the queue.
    At(18, 30);
    m_engine->SendPending();
    EXPECT_TRUE(m_senders->Sent().empty()) << "due only after its time";
    At(18, 30, 1);
    m_engine->SendPending();
    EXPECT_EQ(m_senders->Sent().size(), 1u);
    EXPECT_TRUE(Pending().isEmpty());
}

TEST_P(SurveyProcessingTest, ADayCountsAsReadOnlyAfterAGoodReadOfTheCallLog)
{
    const CCCSurveyInfo survey = AddSurvey([](CCCSurveyInfo &s) {
        s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
        s.SendOutTime = Time(18, 30);
    });
    AddCall({QTime(9, 30), "c1"});
    const QDateTime never(QDate(1900, 1, 1), QTime(0, 0));
    // Renaming the table makes the read fail. The day must then stay unread, with the 1900 date,
    // so a later pass tries again.
    ASSERT_TRUE(Database::Exec("CallLog", "ALTER TABLE \"CallLog\" RENAME TO \"Moved\""));
    At(17, 5);
    m_engine->ProcessSurveys();
    EXPECT_TRUE(Log().contains("NOTE: CallLog recordset error: "));
    EXPECT_EQ(LastRead(*m_engine, survey.CCSurveyID).LastRetrieveDate, never);

    // With the table back under its name, the 17:10 pass picks c1 and records the day as read.
    ASSERT_TRUE(Database::Exec("CallLog", "ALTER TABLE \"Moved\" RENAME TO \"CallLog\""));
    At(17, 10);
    m_engine->ProcessSurveys();
    EXPECT_EQ(Pending(), QStringList{"c1"});
    EXPECT_EQ(LastRead(*m_engine, survey.CCSurveyID).LastRetrieveDate, m_clock.Now());
}

TEST_P(SurveyProcessingTest, AWindowEndingBeforeItStartsMarksTheDayAndPicksNothing)
{
    const CCCSurveyInfo survey = AddSurvey([](CCCSurveyInfo &s) {
        s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
        s.TimeFrom[0] = Time(17, 0);
        s.TimeTo[0] = Time(9, 0);
    });
    AddCall({QTime(12, 0), "c1"});
    // With a window from 17:00 to 09:00, a pass at 09:01 already records the day as read while
    // queuing nothing.
    At(9, 1);
    m_engine->ProcessSurveys();
    EXPECT_TRUE(Pending().isEmpty());
    EXPECT_EQ(LastRead(*m_engine, survey.CCSurveyID).LastRetrieveDate, m_clock.Now());
}

// An exchange that is not configured is never tried: no file appears for it.
TEST_P(SurveyProcessingTest, AnUnconfiguredExchangeIsUnreachable)
{
    // Removing both CallLog keys and reloading the configuration leaves the call log source
    // unconfigured.
    const QString general = m_folder.File("General.ini");
    ASSERT_TRUE(vexa::platform::IniFile::RemoveKey(general, "Database", "CallLogDriver"));
    ASSERT_TRUE(vexa::platform::IniFile::RemoveKey(general, "Database", "CallLogDatabase"));
    Database::ReloadConfig();
    const CCCSurveyInfo survey
        = AddSurvey([](CCCSurveyInfo &s) { s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming; });
    At(17, 5);
    m_engine->ProcessSurveys();
    EXPECT_EQ(m_engine->TestCallLogOpen(), 0);
    EXPECT_EQ(m_engine->TestCallLogRetrieval(), 0);
    // Each of the three attempts here logs one open failure: the pass and the two test methods.
    EXPECT_EQ(Log().count("NOTE: Open CallLog DB Error"), 3);
    EXPECT_FALSE(Log().contains("vrom7761")) << "the password is never logged";
    // The failed read leaves the day unread.
    EXPECT_EQ(LastRead(*m_engine, survey.CCSurveyID).LastRetrieveDate,
              QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(QFile::exists(m_folder.File("CallLog.db")));
}

TEST_P(SurveyProcessingTest, RecentlySurveyedNumbersAreDroppedByWholeDays)
{
    m_engine->SetCheckDup(true);
    CSurveyLog earlier;
    earlier.CCSurveyID = 9;
    earlier.MobileNum = "6591111111";
    // 4 May 10:00 minus 31 days plus an hour is 3 April 11:00, which is 30 days 23 hours before
    // the pass.
    m_clock.Set(QDateTime(QDate(2026, 5, 4), QTime(10, 0)).addDays(-31).addSecs(3600));
    ASSERT_EQ(m_engine->WriteSurveyLog({earlier}), 0); // 30 days 23 hours before
    // Numbers are compared as the address book does: by their last digits.
    for (const char *mobile : {"+6593333333", "94444444", "89555123"}) {
        // These three numbers are logged at that same time; each shares its last digits with one
        // caller below.
        earlier.MobileNum = mobile;
        ASSERT_EQ(m_engine->WriteSurveyLog({earlier}), 0);
    }
    earlier.MobileNum = "6592222222";
    // 3 April 10:00, exactly 31 days before the pass.
    m_clock.Set(QDateTime(QDate(2026, 5, 4), QTime(10, 0)).addDays(-31));
    ASSERT_EQ(m_engine->WriteSurveyLog({earlier}), 0); // 31 days before

    AddSurvey();
    At(10, 0);
    AddCall({QTime(9, 30), "recent", "6591111111"});
    AddCall({QTime(9, 31), "older", "6592222222"});
    AddCall({QTime(9, 32), "local", "93333333"});
    AddCall({QTime(9, 33), "intl", "+6594444444"});
    AddCall({QTime(9, 34), "short", "9555123"});
    AddCall({QTime(9, 35), "other", "+6593333334"});
    m_engine->ProcessSurveys();
    // RemoveDuplicates drops queued SMS to numbers logged within the 31-day limit. The
    // 30-day-23-hour entry drops recent, while the one at exactly 31 days keeps older. local
    // matches +6593333333 and intl matches 94444444, but 9555123 does not match 89555123, and
    // other differs in its last digit.
    ASSERT_EQ(m_engine->RemoveDuplicates(), 0);
    EXPECT_EQ(Pending(), QStringList({"older", "short", "other"}));
    EXPECT_EQ(Marked(), QStringList({"recent", "older", "local", "intl", "short", "other"}))
        << "a dropped call stays marked";
}

QStringList Jobs(const std::vector<vexa::test::SentJob> &sent)
{
    // Writes each job as interface, bracketed numbers and message, so whole runs can be compared
    // at once.
    QStringList jobs;
    for (const vexa::test::SentJob &job : sent)
        jobs << job.interface + " [" + job.body.Numbers.join(",") + "] " + job.body.Message;
    return jobs;
}

// Makes the Monday survey one of the agent's calls, with its own text.
std::function<void(CCCSurveyInfo &)> OfAgent(const QString &agent, const QString &message)
{
    return [=](CCCSurveyInfo &s) {
        s.CCSurveyMsg = message;
        s.AgentID = agent;
    };
}

TEST_P(SurveyProcessingTest, DueSMSGoInRunsOfOneSurveyAndAreLogged)
{
    const CCCSurveyInfo a = AddSurvey(OfAgent("1", "A?"));
    const CCCSurveyInfo b = AddSurvey(OfAgent("2", "B?"));
    AddCall({QTime(9, 30), "a1", "6591000001", 60, "1"});
    AddCall({QTime(9, 31), "b1", "6591000002", 60, "2"});
    // The first pass, at 10:00, queues a1 and b1; a2 is picked at 10:05, so the queue is a1, b1,
    // a2.
    m_engine->ProcessSurveys();
    AddCall({QTime(10, 2), "a2", "6591000003", 60, "1"});
    At(10, 5);
    m_engine->ProcessSurveys();
    ASSERT_EQ(Pending(), QStringList({"a1", "b1", "a2"}));

    m_senders->Start();
    At(10, 6);
    m_engine->SendPending();
    const std::vector<vexa::test::SentJob> sent = m_senders->Sent();
    // a1 and a2 belong to the same survey but go in separate jobs, because b1 lies between them in
    // the queue.
    EXPECT_EQ(Jobs(sent), QStringList({"GSMTerminalManager [6591000001] A?",
                                       "GSMTerminalManager [6591000002] B?",
                                       "GSMTerminalManager [6591000003] A?"}));
    for (const vexa::test::SentJob &job : sent) {
        // Each job is an SMS job from the survey origin, with IgnoreDNC 0, normal text DCS and
        // high priority, submitted at the send time.
        EXPECT_EQ(job.header.JobType, SMSJobType);
        EXPECT_EQ(job.header.IgnoreDNC, 0);
        EXPECT_EQ(job.header.Origin, SurveyOrigin);
        EXPECT_EQ(job.header.SubmitTime, m_clock.Now());
        EXPECT_EQ(job.body.DCS, NormalTextViaModem);
        EXPECT_EQ(job.body.Priority, HighPriority);
    }
    EXPECT_TRUE(Pending().isEmpty());
    EXPECT_TRUE(Log().contains("NOTE: Sending to: 6591000003, Msg: A?")) << "the last run too";

    std::vector<CSurveyLog> logA, logB;
    // Each sent SMS has one log row under its own survey, with SendOutDate set to the send time.
    ASSERT_EQ(m_engine->GetSurveyLog(a.CCSurveyID, logA), 0);
    ASSERT_EQ(m_engine->GetSurveyLog(b.CCSurveyID, logB), 0);
    ASSERT_EQ(logA.size(), 2u);
    ASSERT_EQ(logB.size(), 1u);
    EXPECT_EQ(logA[0].UCID, "a1");
    EXPECT_EQ(logA[1].UCID, "a2");
    EXPECT_EQ(logA[1].SendOutDate, m_clock.Now());
    EXPECT_EQ(logB[0].MobileNum, "6591000002");
}

// The exchange writes callers the national way: the survey SMS goes to the number the address
// book writes for them (so a caller who refused SMS is found), and the log keeps what the
// exchange wrote.
TEST_P(SurveyProcessingTest, ACallerWrittenTheNationalWayIsTextedInternationally)
{
    CAddressBookManager addressBook;
    ASSERT_EQ(addressBook.Init(), 0);
    // With +46 as the default area code, the national 0798123456 is sent as +46798123456.
    addressBook.DefaultAreaCode = "+46";
    CResourceHandler::GetInstance()->SetAddressBookManager(&addressBook);
    const CCCSurveyInfo survey = AddSurvey();
    AddCall({QTime(9, 30), "c1", "0798123456"});
    m_engine->ProcessSurveys();
    m_senders->Start();
    At(10, 6);
    m_engine->SendPending();
    // The address book is unhooked from the resource handler before its cleanup.
    CResourceHandler::GetInstance()->SetAddressBookManager(nullptr);
    addressBook.CleanUp();
    const std::vector<vexa::test::SentJob> sent = m_senders->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.Numbers, QStringList{"+46798123456"});
    std::vector<CSurveyLog> log;
    ASSERT_EQ(m_engine->GetSurveyLog(survey.CCSurveyID, log), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].MobileNum, "0798123456");
}

TEST_P(SurveyProcessingTest, AnSMSNotDueYetStaysAndDoesNotSplitARun)
{
    AddSurvey([](CCCSurveyInfo &s) {
        s.CCSurveyMsg = "A?";
        s.AgentID = "1";
    });
    // Survey B's window is 08:00 to 09:00 and its sending time is 20:00, so b1 is queued but not
    // due at 10:06.
    AddSurvey([](CCCSurveyInfo &s) {
        s.CCSurveyMsg = "B?";
        s.AgentID = "2";
        s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
        s.TimeFrom[0] = Time(8, 0);
        s.TimeTo[0] = Time(9, 0);
        s.SendOutTime = Time(20, 0);
    });
    AddCall({QTime(9, 30), "a1", "6591000001", 60, "1"});
    AddCall({QTime(8, 30), "b1", "6591000002", 60, "2"});
    m_engine->ProcessSurveys();
    AddCall({QTime(10, 2), "a2", "6591000003", 60, "1"});
    At(10, 5);
    m_engine->ProcessSurveys();
    ASSERT_EQ(Pending(), QStringList({"a1", "b1", "a2"}));

    m_senders->Start();
    At(10, 6);
    m_engine->SendPending();
    // a1 and a2 go in one job with both numbers; b1, queued between them but not due, stays in the
    // queue and does not split them.
    EXPECT_EQ(Jobs(m_senders->Sent()),
              QStringList{"GSMTerminalManager [6591000001,6591000003] A?"});
    EXPECT_EQ(Pending(), QStringList{"b1"});
}

TEST_P(SurveyProcessingTest, NothingIsSentOrLoggedBeforeTheInterfaceManagerRuns)
{
    const CCCSurveyInfo survey = AddSurvey();
    AddCall({QTime(9, 30), "c1"});
    m_engine->ProcessSurveys();
    At(10, 1);
    // Before the senders start, SendPending sends nothing, keeps c1 queued and writes no log row.
    m_engine->SendPending();
    EXPECT_EQ(Pending(), QStringList{"c1"}) << "still pending";
    std::vector<CSurveyLog> log;
    ASSERT_EQ(m_engine->GetSurveyLog(survey.CCSurveyID, log), 0);
    EXPECT_TRUE(log.empty());

    m_senders->Start();
    m_engine->SendPending();
    EXPECT_EQ(Jobs(m_senders->Sent()),
              QStringList{"GSMTerminalManager [6591234567] " + survey.CCSurveyMsg});
    ASSERT_EQ(m_engine->GetSurveyLog(survey.CCSurveyID, log), 0);
    EXPECT_EQ(log.size(), 1u);
}

// A refused job is not logged and not tried again while the program runs; its SMS stay in the
// pending table and go out after the next start.
TEST_P(SurveyProcessingTest, ARefusedJobIsNotLoggedAndIsTriedAgainAfterARestart)
{
    const CCCSurveyInfo survey = AddSurvey();
    AddCall({QTime(9, 30), "c1"});
    m_engine->ProcessSurveys();
    m_senders->Start();
    // From here the GSM interface refuses each submitted job.
    m_senders->Interface("GSMTerminalManager").submitCode = CExtInterface::JobRefused;
    At(10, 1);
    m_engine->SendPending();
    EXPECT_TRUE(Pending().isEmpty());
    std::vector<CSurveyLog> log;
    ASSERT_EQ(m_engine->GetSurveyLog(survey.CCSurveyID, log), 0);
    EXPECT_TRUE(log.empty());
    // The log names the survey and the code the interface returned.
    EXPECT_TRUE(Log().contains(QString("NOTE: Survey SMS of survey %1 not sent (code %2)")
                                   .arg(survey.CCSurveyID)
                                   .arg(int(CExtInterface::JobRefused))));

    // With jobs accepted again, the restarted engine reloads c1 from the table, sends it and logs
    // it once.
    m_senders->Interface("GSMTerminalManager").submitCode = 0;
    Restart();
    EXPECT_EQ(Pending(), QStringList{"c1"});
    m_engine->SendPending();
    EXPECT_EQ(m_senders->Sent().size(), 1u);
    ASSERT_EQ(m_engine->GetSurveyLog(survey.CCSurveyID, log), 0);
    EXPECT_EQ(log.size(), 1u);
}

// While this program may not send (its database lock's checks went unanswered), the interface
// manager refuses every job. Survey SMS that fall due then wait, in their order, and go out at the
// first pass after the permit is renewed, each logged once; a restart after that sends none again.
TEST_P(SurveyProcessingTest, SMSDueWhileThePermitHasLapsedGoOutOnceWhenItIsRenewed)
{
    vexa::test::PermitLapse permit;
    const CCCSurveyInfo a = AddSurvey(OfAgent("1", "A?"));
    const CCCSurveyInfo b = AddSurvey(OfAgent("2", "B?"));
    AddCall({QTime(9, 30), "a1", "6591000001", 60, "1"});
    AddCall({QTime(9, 31), "b1", "6591000002", 60, "2"});
    m_engine->ProcessSurveys();
    m_senders->Start();
    permit.Lapse();
    At(10, 1);
    // Two sends while the permit has lapsed record no job and leave both SMS queued in their
    // order.
    m_engine->SendPending();
    m_engine->SendPending();
    EXPECT_TRUE(m_senders->Sent().empty());
    EXPECT_EQ(Pending(), QStringList({"a1", "b1"}));

    permit.Renew();
    QStringList sent;
    // Across three passes after the renewal each SMS is sent once in all; the passes that follow
    // find nothing left.
    for (int pass = 0; pass < 3; ++pass) {
        m_engine->SendPending();
        sent << Jobs(m_senders->Sent());
    }
    EXPECT_EQ(sent, QStringList({"GSMTerminalManager [6591000001] A?",
                                 "GSMTerminalManager [6591000002] B?"}));
    for (const CCCSurveyInfo &survey : {a, b}) {
        std::vector<CSurveyLog> log;
        ASSERT_EQ(m_engine->GetSurveyLog(survey.CCSurveyID, log), 0);
        EXPECT_EQ(log.size(), 1u) << survey.CCSurveyMsg.toStdString();
    }

    // After the restart the pending table is empty, so nothing goes out a second time.
    Restart();
    EXPECT_TRUE(Pending().isEmpty());
    m_engine->SendPending();
    EXPECT_TRUE(m_senders->Sent().empty()) << "once only";
}

// The call is marked taken when its SMS is picked: the SMS waiting for its time must outlive the
// program, go out once after the restart, and then leave the pending table.
TEST_P(SurveyProcessingTest, ASurveySMSWaitingForItsTimeSurvivesARestart)
{
    AddSurvey([](CCCSurveyInfo &s) {
        s.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
        s.SendOutTime = Time(18, 30);
    });
    AddCall({QTime(9, 30), "late"});
    m_senders->Start();
    At(17, 30);
    m_engine->ProcessSurveys();
    ASSERT_EQ(Pending(), QStringList{"late"});
    // Keeps a copy of the queued entry so it can be compared field by field with the one reloaded
    // after the restart.
    const CSurveyLog picked = m_engine->GetPendingList().at(0);

    Restart();
    const std::vector<CSurveyLog> restored = m_engine->GetPendingList();
    ASSERT_EQ(restored.size(), 1u);
    using Field = std::tuple<const char *, QString, QString>;
    // Text fields and ISO dates are compared one by one, so a mismatch names the field that
    // differs.
    for (const auto &[name, before, after] :
         std::vector<Field>{{"number", picked.MobileNum, restored[0].MobileNum},
                            {"message", picked.Message, restored[0].Message},
                            {"agent", picked.AgentID, restored[0].AgentID},
                            {"split", picked.Split, restored[0].Split},
                            {"ucid", picked.UCID, restored[0].UCID},
                            {"send time", picked.SendOutDate.toString(Qt::ISODate),
                             restored[0].SendOutDate.toString(Qt::ISODate)},
                            {"call time", picked.RecDate.toString(Qt::ISODate),
                             restored[0].RecDate.toString(Qt::ISODate)}})
        EXPECT_EQ(after, before) << name;
    EXPECT_EQ(restored[0].CCSurveyID, picked.CCSurveyID);
    At(18, 31);
    m_engine->SendPending();
    EXPECT_EQ(m_senders->Sent().size(), 1u);
    // After the send, a restart finds the row gone, and a new pass does not pick the call, which
    // stays marked.
    Restart();
    EXPECT_TRUE(Pending().isEmpty()) << "sent: gone from the table";
    m_engine->ProcessSurveys();
    m_engine->SendPending();
    EXPECT_TRUE(m_senders->Sent().empty()) << "once only";
}

TEST_P(SurveyProcessingTest, AnAgentSendsThroughItsServer)
{
    // In Agent mode the job goes to the interface named VexaAgent instead of GSMTerminalManager.
    CResourceHandler::GetInstance()->SetMode(CResourceHandler::Agent);
    AddSurvey();
    AddCall({QTime(9, 30), "c1"});
    m_engine->ProcessSurveys();
    m_senders->Start();
    At(10, 1);
    m_engine->SendPending();
    const std::vector<vexa::test::SentJob> sent = m_senders->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].interface, "VexaAgent");
}

TEST_P(SurveyProcessingTest, TheCallLogTestsListCallsInTheDebugLog)
{
    // The test number is written before the restart, so the fresh engine's test methods look for
    // it.
    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("CCSurvey.ini"), "General",
                                               "TestNumber", "+6590000000"));
    Restart();
    AddCall({QTime(9, 30), "today", "+6590000000", 42, "101", "1", 1});
    AddCall({QTime(9, 31), "other", "6591234567"});
    AddCall({QTime(9, 32), "yesterday", "+6590000000"}, QDate(2026, 5, 3));
    EXPECT_EQ(m_engine->TestCallLogRetrieval(), 0);
    EXPECT_EQ(m_engine->TestCallLogRetrieval2(), 0);
    EXPECT_EQ(m_engine->TestCallLogOpen(), 0);
    const QString log = Log();
    EXPECT_TRUE(log.contains("NOTE: Begin Retrieval Testing for CCSurvey"));
    EXPECT_TRUE(log.contains("NOTE: Begin Retrieval Testing 2 for CCSurvey"));
    // Today's marked call to the test number is listed by both retrieval tests with its mark.
    // Yesterday's call to that number and today's other call appear once each.
    EXPECT_EQ(log.count("Record retrieved - Mobile: +6590000000, RecDate: May 04, 2026 09:30:00, "
                        "Agent: 101, Split: 1, Duration: 42, RecMarked: 1"),
              2)
        << "by number and as today's";
    EXPECT_EQ(log.count("Mobile: +6590000000, RecDate: May 03, 2026"), 1);
    EXPECT_EQ(log.count("Mobile: 6591234567"), 1);
    EXPECT_TRUE(log.contains("NOTE: Begin Testing CallLog Recordset Open"));
    EXPECT_TRUE(log.contains("NOTE: CallLog Recordset Open OK"));
}

TEST_P(SurveyProcessingTest, StopJoinsBothThreads)
{
    AddSurvey();
    AddCall({QTime(9, 30), "c1"});
    // Init starts the threads that the fixture leaves stopped; the retrieval thread runs a first
    // pass as it starts.
    ASSERT_EQ(m_engine->Init(), 0);
    EXPECT_TRUE(m_engine->IsRunning());
    // WaitUntil polls until the pending list fills or its time runs out.
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return !Pending().isEmpty(); }))
        << "the first retrieval pass runs as the thread starts";
    m_engine->Stop();
    EXPECT_FALSE(m_engine->IsRunning());
    // Stop joins the threads and writes LastSurveyID, which is 1 after the single add.
    EXPECT_EQ(
        vexa::platform::IniFile::Read(m_folder.File("CCSurvey.ini"), "General", "LastSurveyID"),
        "1");
}

} // namespace
