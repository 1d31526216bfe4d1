// The survey definitions are what the call centre configured: every field must come back as
// stored, IDs must never be handed out twice, an edit must not disturb the day a survey has read,
// and the settings must reach CCSurvey.ini at once.
#include "platform/database.h"
#include "platform/inifile.h"
#include "surveyfixture.h"

#include <QFile>
#include <QSqlQuery>

using vexa::platform::Database;

namespace {

using SurveyDefinitionTest = SurveyTest;
VEXA_INSTANTIATE_ON_BACKENDS(SurveyDefinitionTest);

// Every field, as text, for comparing whole definitions.
QString Fields(const CCCSurveyInfo &s)
{
    // Joins the fields in a fixed order with '|' between them, so two definitions compare equal
    // only when each field matches as text, including every window and the last read date; dates
    // use ISO format, so they are compared to the second.
    QStringList fields{QString::number(s.CCSurveyID),
                       s.CCSurveyName,
                       s.CCSurveyMsg,
                       QString::number(s.CallDuration),
                       QString::number(s.Status),
                       s.AgentID,
                       s.SplitID,
                       QString::number(s.SampleSize),
                       QString::number(s.SentOutMode),
                       s.SendOutTime.toString(Qt::ISODate),
                       QString::number(s.SetStartEndDate),
                       s.StartDate.toString(Qt::ISODate),
                       s.EndDate.toString(Qt::ISODate)};
    // Each of the Windows slots adds its mode, start and end, so a window that is lost, shifted or
    // reordered yields a different string.
    for (int i = 0; i < CCCSurveyInfo::Windows; ++i)
        fields << QString::number(s.TimeMode[i]) << s.TimeFrom[i].toString(Qt::ISODate)
               << s.TimeTo[i].toString(Qt::ISODate);
    fields << s.LastRetrieveDate.toString(Qt::ISODate);
    return fields.join('|');
}

// Sets every field away from its default so that a field dropped on the way into or out of the
// table shows up. The name has a non-ASCII character. The message is 23 characters × 15 = 345,
// past 255. The status is Suspend. The agent list has a blank after its comma. Window i gets mode
// i and runs from (8+i):15 to (9+i):45.
CCCSurveyInfo Full()
{
    CCCSurveyInfo survey;
    survey.CCSurveyName = "Après-vente";
    survey.CCSurveyMsg = QString("Thank you for calling. ").repeated(15); // past 255 characters
    survey.CallDuration = 45;
    survey.Status = CCCSurveyInfo::Suspend;
    survey.AgentID = "101, 102";
    survey.SplitID = ",";
    survey.SampleSize = 7;
    survey.SentOutMode = CCCSurveyInfo::AfterSelectedTiming;
    survey.SendOutTime = QDateTime(QDate(2026, 5, 4), QTime(18, 30));
    survey.SetStartEndDate = true;
    survey.StartDate = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
    survey.EndDate = QDateTime(QDate(2026, 5, 31), QTime(23, 59));
    for (int i = 0; i < CCCSurveyInfo::Windows; ++i) {
        survey.TimeMode[i] = i;
        survey.TimeFrom[i] = QDateTime(QDate(2026, 5, 4), QTime(8 + i, 15));
        survey.TimeTo[i] = QDateTime(QDate(2026, 5, 4), QTime(9 + i, 45));
    }
    return survey;
}

TEST_P(SurveyDefinitionTest, ANewRecordHoldsTheSmallestDatesAndNoWindows)
{
    // A default record holds 1 January of year 100 in its date fields, -1 as each window's mode
    // and 0 as its ID.
    const CCCSurveyInfo fresh;
    EXPECT_EQ(fresh.SendOutTime, QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    EXPECT_EQ(fresh.TimeTo[6], QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    EXPECT_EQ(fresh.TimeMode[3], -1);
    EXPECT_EQ(fresh.CCSurveyID, 0);
}

TEST_P(SurveyDefinitionTest, TwoAddsGetIDsOneAndTwoAndComeBackWholeAfterARestart)
{
    // Before any add the counter stands at 0, so the first add gets ID 1.
    EXPECT_EQ(m_engine->GetLastSurveyID(), 0);
    CCCSurveyInfo first = Full();
    CCCSurveyInfo second = MondaySurvey();
    // AddSurvey returns 0 on success and writes the new ID and a last read date of 1 January 1900
    // back into the record passed in, so first and second can be compared with the listing as they
    // are.
    ASSERT_EQ(m_engine->AddSurvey(first), 0);
    ASSERT_EQ(m_engine->AddSurvey(second), 0);
    const QDateTime year1900(QDate(1900, 1, 1), QTime(0, 0));
    EXPECT_EQ(first.CCSurveyID, 1);
    EXPECT_EQ(second.CCSurveyID, 2);
    EXPECT_EQ(first.LastRetrieveDate, year1900);
    EXPECT_EQ(second.LastRetrieveDate, year1900);

    std::vector<CCCSurveyInfo> listed;
    m_engine->GetSurveyList(listed);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(Fields(listed[0]), Fields(first));
    EXPECT_EQ(Fields(listed[1]), Fields(second));

    // Stop writes the counter to CCSurvey.ini; after two adds it reads 2.
    m_engine->Stop();
    EXPECT_EQ(
        vexa::platform::IniFile::Read(m_folder.File("CCSurvey.ini"), "General", "LastSurveyID"),
        "2");
    // The fresh engine has none of the old one's memory, so the listing must come back whole from
    // the table.
    Restart();
    std::vector<CCCSurveyInfo> reloaded;
    m_engine->GetSurveyList(reloaded);
    ASSERT_EQ(reloaded.size(), 2u);
    EXPECT_EQ(Fields(reloaded[0]), Fields(first));
    EXPECT_EQ(Fields(reloaded[1]), Fields(second));
}

TEST_P(SurveyDefinitionTest, AnIDIsNeverHandedOutTwice)
{
    CCCSurveyInfo survey = MondaySurvey();
    ASSERT_EQ(m_engine->AddSurvey(survey), 0);
    ASSERT_EQ(m_engine->AddSurvey(survey), 0);
    // Deleting ID 2 does not lower the counter: the next add, reusing the same record, gets 3 and
    // not 2.
    EXPECT_EQ(m_engine->DeleteSurvey(2), 0);
    ASSERT_EQ(m_engine->AddSurvey(survey), 0);
    EXPECT_EQ(survey.CCSurveyID, 3) << "a deleted ID is not given again in the same run";

    // The file lost its counter (the program was killed before Stop): the table's highest ID
    // counts.
    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File("CCSurvey.ini"), "General",
                                               "LastSurveyID", "0"));
    // With the stored counter at 0, the fresh engine takes the table's highest ID, which is 3, so
    // the next add gets 4.
    Restart();
    EXPECT_EQ(m_engine->GetLastSurveyID(), 3);
    ASSERT_EQ(m_engine->AddSurvey(survey), 0);
    EXPECT_EQ(survey.CCSurveyID, 4);
}

TEST_P(SurveyDefinitionTest, AnUpdateKeepsTheDayTheSurveyHasRead)
{
    CCCSurveyInfo survey = AddSurvey();
    At(17, 5);
    // Records the survey as read at 17:05 on the clock's day.
    ASSERT_EQ(m_engine->UpdateLastRetrieveDate(survey.CCSurveyID), 0);

    CCCSurveyInfo changed = Full();
    changed.CCSurveyID = survey.CCSurveyID;
    // The update carries a 2020 read date that must be ignored; the expected record is then given
    // the 17:05 stored above.
    changed.LastRetrieveDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    ASSERT_EQ(m_engine->UpdateSurvey(changed), 0);

    changed.LastRetrieveDate = m_clock.Now();
    CCCSurveyInfo got;
    ASSERT_EQ(m_engine->GetSurvey(survey.CCSurveyID, got), 1);
    // The ID is set by hand before comparing, so only the other fields are checked against the
    // stored row.
    got.CCSurveyID = survey.CCSurveyID;
    EXPECT_EQ(Fields(got), Fields(changed));
    Restart();
    std::vector<CCCSurveyInfo> reloaded;
    m_engine->GetSurveyList(reloaded);
    ASSERT_EQ(reloaded.size(), 1u);
    EXPECT_EQ(Fields(reloaded[0]), Fields(changed)) << "the row keeps it too";
}

TEST_P(SurveyDefinitionTest, UnknownIDsChangeNothing)
{
    const CCCSurveyInfo survey = AddSurvey();
    CCCSurveyInfo other = Full();
    other.CCSurveyID = 99;
    // An update or delete of an unknown ID still returns 0, and a GetSurvey of it returns 0.
    EXPECT_EQ(m_engine->UpdateSurvey(other), 0);
    EXPECT_EQ(m_engine->DeleteSurvey(99), 0);
    CCCSurveyInfo untouched = Full();
    EXPECT_EQ(m_engine->GetSurvey(99, untouched), 0);
    // The record passed to the failed GetSurvey must be left as it was, which is checked against a
    // fresh Full().
    EXPECT_EQ(Fields(untouched), Fields(Full()));

    std::vector<CCCSurveyInfo> listed;
    m_engine->GetSurveyList(listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(Fields(listed[0]), Fields(survey));
    // Deleting the one real survey empties the list.
    EXPECT_EQ(m_engine->DeleteSurvey(survey.CCSurveyID), 0);
    listed.clear();
    m_engine->GetSurveyList(listed);
    EXPECT_TRUE(listed.empty());
}

TEST_P(SurveyDefinitionTest, TheLogOfASurveyIsAppendedInTableOrder)
{
    CSurveyLog a;
    a.CCSurveyID = 1;
    a.UCID = "u1";
    a.MobileNum = "6591";
    a.RecDate = QDateTime(QDate(2026, 5, 4), QTime(9, 30));
    a.AgentID = "101";
    a.Split = "1";
    CSurveyLog b = a;
    b.CCSurveyID = 2;
    b.UCID = "u2";
    CSurveyLog c = a;
    c.UCID = "u3";
    // Writes three rows in one call: two for survey 1 and one for survey 2.
    ASSERT_EQ(m_engine->WriteSurveyLog({a, b, c}), 0);

    // The vector starts with one entry to show that GetSurveyLog appends after what is already
    // there instead of clearing it, and returns only survey 1's rows.
    std::vector<CSurveyLog> log(1);
    log[0].UCID = "already there";
    ASSERT_EQ(m_engine->GetSurveyLog(1, log), 0);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].UCID, "already there");
    EXPECT_EQ(log[1].UCID, "u1");
    EXPECT_EQ(log[2].UCID, "u3");
    EXPECT_GT(log[2].CCSurveyLogID, log[1].CCSurveyLogID) << "numbered by the table";
    // SendOutDate is the clock's time when the row was written, 10:00; RecDate and the other
    // fields come back as given.
    EXPECT_EQ(log[1].SendOutDate, m_clock.Now());
    EXPECT_EQ(log[1].RecDate, a.RecDate);
    EXPECT_EQ(log[1].MobileNum, "6591");
    EXPECT_EQ(log[1].AgentID, "101");
    EXPECT_EQ(log[1].Split, "1");
    EXPECT_TRUE(log[1].Message.isEmpty());
}

TEST_P(SurveyDefinitionTest, SettingsHaveTheirDefaultsAndAreWrittenAtOnce)
{
    // Defaults when CCSurvey.ini holds no settings: a sample of 20, the duplicate check off and a
    // 31-day limit.
    EXPECT_EQ(m_engine->GetSampleSize(), 20);
    EXPECT_FALSE(m_engine->GetCheckDup());
    EXPECT_EQ(m_engine->GetDupLimit(), 31);

    m_engine->SetCheckDup(true);
    m_engine->SetSampleSize(12);
    // A negative limit is accepted and written unchanged.
    m_engine->SetDupLimit(-3); // stored as given
    const QString ini = m_folder.File("CCSurvey.ini");
    EXPECT_EQ(vexa::platform::IniFile::Read(ini, "General", "CheckDup"), "1");
    EXPECT_EQ(vexa::platform::IniFile::Read(ini, "General", "SampleSize"), "12");
    EXPECT_EQ(vexa::platform::IniFile::Read(ini, "General", "DupLimit"), "-3");

    // Writes 7 by hand, so the restart shows the reader treats any value other than 0 as on.
    ASSERT_TRUE(vexa::platform::IniFile::Write(ini, "General", "CheckDup", "7"));
    Restart();
    EXPECT_TRUE(m_engine->GetCheckDup()) << "any value but 0 is on";
    EXPECT_EQ(m_engine->GetSampleSize(), 12);
    EXPECT_EQ(m_engine->GetDupLimit(), -3);
}

} // namespace
