/*
 * Fixture for survey tests. SetUp picks the database backend from the test parameter and points
 * the CallLog connection at an SQLite exchange.db holding a CallLog table. It then creates the
 * recording senders without starting them, and loads a fresh survey manager. The helpers insert
 * calls, read back marked or pending UCIDs, build a default survey and move the fixed clock.
 */
#include "surveyfixture.h"

#include "platform/database.h"
#include "platform/inifile.h"

#include <QSqlQuery>

using vexa::platform::Database;

SurveyTest::SurveyTest()
{
    vexa::platform::Notifier::Install(&m_notices);
}

SurveyTest::~SurveyTest()
{
    // The RecordingSenders destructor calls the resource handler to clear its interface manager.
    // So the senders must go before Release, and the engine goes before both.
    m_engine.reset();
    m_senders.reset();
    CResourceHandler::Release();
    vexa::platform::Notifier::Install(nullptr);
}

void SurveyTest::SetUp()
{
    VEXA_USE_BACKEND(GetParam(), m_folder.Path());
    CResourceHandler::GetInstance()->GetDebugTool().SetOn(1);
    ConnectExchange();
    // Created before Restart, so the survey manager loads with this interface manager already set
    // in the resource handler.
    m_senders = std::make_unique<vexa::test::RecordingSenders>();
    Restart();
}

void SurveyTest::ConnectExchange()
{
    const QString general = m_folder.File("General.ini");
    ASSERT_TRUE(vexa::platform::IniFile::Write(general, "Database", "CallLogDriver", "QSQLITE"));
    ASSERT_TRUE(
        vexa::platform::IniFile::Write(general, "Database", "CallLogDatabase", "exchange.db"));
    // Without this reload, the settings just written would not be used for the CallLog connection.
    Database::ReloadConfig();
    ASSERT_TRUE(Database::Exec("CallLog",
                               "CREATE TABLE IF NOT EXISTS \"CallLog\" (\"RecDate\" TIMESTAMP, "
                               "\"UCID\" VARCHAR(255), \"CallerDN\" VARCHAR(255), "
                               "\"Duration\" INTEGER, \"AgentID\" VARCHAR(255), "
                               "\"Split\" VARCHAR(255), \"RecMarked\" INTEGER)"));
}

void SurveyTest::AddCall(const Call &call, const QDate &day)
{
    // An invalid day, the default, stands for the fixed clock's current day. A call at 10:00 is
    // then stored on that day at 10:00.
    ASSERT_TRUE(
        Database::Exec("CallLog", "INSERT INTO \"CallLog\" VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {QDateTime(day.isValid() ? day : m_clock.Now().date(), call.at), call.ucid,
                        call.caller, call.duration, call.agent, call.split, call.marked}));
}

QStringList SurveyTest::Marked() const
{
    QStringList ucids;
    // Ordering by rowid returns the UCIDs in the order the calls were added.
    Database::Select("CallLog",
                     "SELECT \"UCID\" FROM \"CallLog\" WHERE \"RecMarked\" = 1 "
                     "ORDER BY rowid",
                     {}, [&](const QSqlQuery &row) {
                         ucids << row.value(0).toString();
                         return true;
                     });
    return ucids;
}

QStringList SurveyTest::Pending() const
{
    QStringList ucids;
    for (const CSurveyLog &item : m_engine->GetPendingList())
        ucids << item.UCID;
    return ucids;
}

CCCSurveyInfo SurveyTest::MondaySurvey()
{
    CCCSurveyInfo survey;
    survey.CCSurveyName = "Service";
    survey.CCSurveyMsg = "How did we do? Reply 1 to 5";
    survey.SampleSize = 20;
    survey.TimeMode[0] = 2;
    survey.TimeFrom[0] = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    survey.TimeTo[0] = QDateTime(QDate(2026, 1, 1), QTime(17, 0));
    return survey;
}

CCCSurveyInfo SurveyTest::AddSurvey(const std::function<void(CCCSurveyInfo &)> &change)
{
    CCCSurveyInfo survey = MondaySurvey();
    if (change)
        change(survey);
    // A failed add marks the test failed but still returns the survey.
    EXPECT_EQ(m_engine->AddSurvey(survey), 0);
    return survey;
}

void SurveyTest::At(int hour, int minute, int second, int daysLater)
{
    // Days are counted from a fixed base day. A negative daysLater moves the clock earlier.
    m_clock.Set(QDateTime(QDate(2026, 5, 4).addDays(daysLater), QTime(hour, minute, second)));
}

QString SurveyTest::Log() const
{
    return QString::fromUtf8(m_folder.DebugLog());
}

void SurveyTest::Restart()
{
    // The old manager is destroyed before the new one loads. Load then reads back only what was
    // stored, as after a real restart.
    m_engine.reset();
    m_engine = std::make_unique<CSurveyManager>();
    ASSERT_EQ(m_engine->Load(), 0);
}
