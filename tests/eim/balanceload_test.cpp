// With several modems, every job's numbers are shared over their SIMs by each SIM's setting, and
// what each SIM sent is counted per day for the quotas. A number sent by the wrong SIM costs
// money (a quota exceeded, a range SIM used off its network); a count lost or doubled makes the
// quotas wrong for the rest of the month. So the sharing is tabled case by case, and the counts
// are checked across a restart, the end of a day and a database that refuses them.
#include "core/resourcehandler.h"
#include "eim/balanceloadmanager.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "platform/schema.h"
#include "support/backend.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using vexa::platform::Database;
using vexa::platform::FixedClock;
using vexa::platform::ScopedClock;
using T = CPerMonthQuotaTerminal;

namespace {

TEST(NumberRange, AMatchNeedsTheNumbersLastDigitsBetweenTheBounds)
{
    struct Case
    {
        const char *number;
        const char *ranges;
        bool matches;
    } cases[] = {
        {"5123", "5000-5999", true},
        {"+6591235123", "5000-5999", true}, // a country code in front
        {"6123", "5000-5999", false},
        {"5000", "5000-5999", true},
        {"5999", "5000-5999", true},
        {"123", "5000-5999", false},     // shorter than the bounds: no suffix to compare
        {"+65 123", "5000-5999", false}, // the last four characters are not digits
        {"+6597050", "5000-5999;7000-7099", true},
        {"+6597100", "5000-5999;7000-7099", false},
        // Bounds of two lengths: the longer one decides how many digits are compared.
        {"95", "90-100", false},
        {"+65100", "90-100", true},
        {"195", "90-100", false},
        {"099", "90-100", true},
        {"5123", "5000", false},        // no dash: no range
        {"5123", "", false},            // no ranges
        {"5123", ";;5000-5999;", true}, // empty pieces match nothing
        {"5123", "5ooo-5999", false},   // bounds must be digits
        {"1234", " 1000-2000", false},  // nothing is trimmed
        {"90123", "00000-99999", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CBalanceLoadManager::NumberInRange(c.number, c.ranges), c.matches)
            << c.number << " in " << c.ranges;
}

// One SIM of a case: its setting and what it has sent this month (today's part first).
struct Sim
{
    int scheme = T::NoScheme;
    quint8 quotaType = T::PerMonth;
    int maxQuota = 0;
    QString ranges;
    int sentToday = 0;
    int sentEarlierThisMonth = 0;
};

const QDateTime Noon(QDate(2026, 6, 12), QTime(12, 0));

class BalanceLoadTest : public vexa::test::BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        vexa::platform::Notifier::Install(&m_notices);
    }
    void TearDown() override
    {
        m_manager.reset();
        vexa::platform::Notifier::Install(nullptr);
        Database::CloseThreadConnections();
        CResourceHandler::Release();
    }

    static QString Imsi(int i) { return QString("24007000000000%1").arg(i); }

    // A started manager with one modem per SIM, each with its setting stored.
    CBalanceLoadManager &Start(const std::vector<Sim> &sims)
    {
        m_manager = std::make_unique<CBalanceLoadManager>();
        for (size_t i = 0; i < sims.size(); ++i)
            m_manager->AddTerminal(int(i), Imsi(int(i)));
        EXPECT_EQ(m_manager->Init(), 0);
        for (size_t i = 0; i < sims.size(); ++i) {
            const Sim &sim = sims[i];
            T setting;
            setting.IMSI = Imsi(int(i));
            setting.Scheme = sim.scheme;
            setting.QuotaBasedType = sim.quotaType;
            setting.MaxQuota = sim.maxQuota;
            setting.NumberRange = sim.ranges;
            EXPECT_EQ(m_manager->UpdateBalanceLoad(setting), 0);
            m_clock.Set(Noon.addDays(-1));
            for (int n = 0; n < sim.sentEarlierThisMonth; ++n)
                m_manager->AddSentCount(Imsi(int(i)));
            m_clock.Set(Noon);
            for (int n = 0; n < sim.sentToday; ++n)
                m_manager->AddSentCount(Imsi(int(i)));
        }
        return *m_manager;
    }

    int RowCount(const QString &table)
    {
        int rows = -1;
        Database::Select(Database::MainSource,
                         "SELECT COUNT(*) FROM " + vexa::platform::Schema::Quote(table), {},
                         [&](const QSqlQuery &row) {
                             rows = row.value(0).toInt();
                             return false;
                         });
        return rows;
    }

    FixedClock m_clock{Noon};
    ScopedClock m_useClock{&m_clock};
    vexa::platform::RecordingNotifier m_notices;
    std::unique_ptr<CBalanceLoadManager> m_manager;
};
VEXA_INSTANTIATE_ON_BACKENDS(BalanceLoadTest);

QStringList Numbers(int count)
{
    QStringList numbers;
    for (int i = 1; i <= count; ++i)
        numbers << QString("+659100000%1").arg(i);
    return numbers;
}

// Each batch as "terminal:numbers", numbers by their position in the job from 1.
QStringList Batches(const std::vector<CTerminalItem> &out, const QStringList &job)
{
    QStringList batches;
    for (const CTerminalItem &batch : out) {
        QStringList positions;
        for (const QString &number : batch.Numbers)
            positions << QString::number(job.indexOf(number) + 1);
        batches << QString("%1:%2").arg(batch.TerminalIndex).arg(positions.join(','));
    }
    return batches;
}

TEST_P(BalanceLoadTest, SharesNumbersInFourPhases)
{
    const Sim none;
    const Sim ranges{T::NumberRangeScheme, T::PerMonth, 0, "5000-5999;7000-7099"};
    auto daily = [](int max, int sent) { return Sim{T::QuotaScheme, T::PerDay, max, {}, sent}; };
    auto monthly
        = [](int max, int sent) { return Sim{T::QuotaScheme, T::PerMonth, max, {}, 0, sent}; };
    struct Case
    {
        const char *what;
        std::vector<Sim> sims;
        QStringList numbers;
        QStringList batches;
        QStringList left;
    } cases[] = {
        {"three without a scheme, seven numbers",
         {none, none, none},
         Numbers(7),
         {"0:1,2,3", "1:4,5,6", "2:7"},
         {}},
        {"four without a scheme, five numbers: the fourth gets nothing",
         {none, none, none, none},
         Numbers(5),
         {"0:1,2", "1:3,4", "2:5"},
         {}},
        {"a range SIM takes its numbers before anyone else",
         {none, ranges},
         {"+6591235123", "+6591236123", "7050", "+6597099", "123"},
         {"1:1,3,4", "0:2,5"},
         {}},
        {"a daily quota with 2 left takes the first 2",
         {daily(100, 98), none},
         Numbers(5),
         {"0:1,2", "0:3,4", "1:5"},
         {}},
        {"a daily quota with room for all ends the phase",
         {daily(100, 0), daily(100, 0)},
         Numbers(3),
         {"0:1,2,3"},
         {}},
        {"monthly quotas of 10 and 3 left: the smaller is filled first",
         {monthly(10, 0), monthly(3, 0)},
         Numbers(5),
         {"1:1,2,3", "0:4,5"},
         {}},
        {"monthly quotas of 2 and 1 left: each takes its quota, the rest is spread",
         {monthly(5, 3), monthly(4, 3)},
         Numbers(5),
         {"0:1,2", "1:3", "0:4", "1:5"},
         {}},
        {"monthly quotas with room for all: an even split",
         {monthly(10, 0), monthly(10, 0)},
         Numbers(5),
         {"0:1,2,3", "1:4,5"},
         {}},
        {"only range SIMs: a number outside every range stays",
         {ranges, ranges},
         {"+6595000", "+6596000"},
         {"0:1"},
         {"+6596000"}},
        {"no modem: nothing is taken", {}, Numbers(2), {}, Numbers(2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CBalanceLoadManager &manager = Start(c.sims);
        QStringList numbers = c.numbers;
        std::vector<CTerminalItem> out;
        EXPECT_EQ(manager.DistributeRecipients(numbers, out), 0);
        EXPECT_EQ(Batches(out, c.numbers), c.batches);
        EXPECT_EQ(numbers, c.left);
        m_manager.reset();
        Database::Exec(Database::MainSource, "DELETE FROM \"BalanceLoad\"");
        Database::Exec(Database::MainSource, "DELETE FROM \"SIMInfo\"");
    }
}

// What is left after the ranges and quotas goes to the modems that can send, the least busy
// first; the earlier phases do not look at the load.
TEST_P(BalanceLoadTest, TheRestGoesToTheLeastBusyWorkingModems)
{
    using Load = CBalanceLoadManager::TerminalLoad;
    const Sim none;
    const Load idle;
    const Load down{0, false};
    auto busy = [](int waiting) { return Load{waiting, true}; };
    struct Case
    {
        const char *what;
        std::vector<Sim> sims;
        std::vector<Load> loads;
        int numbers;
        QStringList batches;
    } cases[] = {
        {"a queue of 5 is passed over for an idle modem",
         {none, none, none},
         {busy(5), idle, idle},
         1,
         {"1:1"}},
        {"the least busy first, not the next in the list",
         {none, none, none, none},
         {busy(5), idle, busy(2), idle},
         2,
         {"1:1", "3:2"}},
        {"a many-number job keeps its batch sizes, the busiest taking the last",
         {none, none, none},
         {idle, busy(3), busy(1)},
         7,
         {"0:1,2,3", "2:4,5,6", "1:7"}},
        {"a modem that is not working gets none",
         {none, none, none},
         {down, busy(4), busy(4)},
         3,
         {"1:1,2", "2:3"}},
        {"with none working the numbers wait on every modem",
         {none, none},
         {down, Load{3, false}},
         3,
         {"0:1,2", "1:3"}},
        {"quotas are filled before the load is looked at",
         {Sim{T::QuotaScheme, T::PerMonth, 10, {}, 0, 0}, Sim{T::QuotaScheme, T::PerMonth, 3},
          none},
         {busy(9), busy(9), idle},
         5,
         {"1:1,2,3", "0:4,5"}},
        {"a spent daily quota SIM that is busy gets the rest last",
         {Sim{T::QuotaScheme, T::PerDay, 100, {}, 98}, none},
         {busy(1), idle},
         5,
         {"0:1,2", "1:3,4", "0:5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CBalanceLoadManager &manager = Start(c.sims);
        const QStringList job = Numbers(c.numbers);
        QStringList numbers = job;
        std::vector<CTerminalItem> out;
        EXPECT_EQ(manager.DistributeRecipients(
                      numbers, out, [&](int index) { return c.loads.at(size_t(index)); }),
                  0);
        EXPECT_EQ(Batches(out, job), c.batches);
        EXPECT_TRUE(numbers.isEmpty());
        m_manager.reset();
        Database::Exec(Database::MainSource, "DELETE FROM \"BalanceLoad\"");
        Database::Exec(Database::MainSource, "DELETE FROM \"SIMInfo\"");
    }
}

// Single-number jobs one after another, each split seeing the outboxes the earlier ones filled:
// four idle modems take them in turn.
TEST(BalanceLoadSplit, SingleNumbersGoToIdleModemsInTurn)
{
    CBalanceLoadManager manager;
    for (int i = 0; i < 4; ++i)
        manager.AddTerminal(i, QString("24007000000000%1").arg(i));
    std::vector<int> outboxes(4, 0);
    const auto loadOf = [&](int index) {
        return CBalanceLoadManager::TerminalLoad{outboxes.at(size_t(index)), true};
    };
    std::vector<int> chosen;
    for (int job = 0; job < 9; ++job) {
        QStringList numbers{QString("+6591000%1").arg(job)};
        std::vector<CTerminalItem> out;
        manager.DistributeRecipients(numbers, out, loadOf);
        ASSERT_EQ(out.size(), 1u);
        chosen.push_back(out[0].TerminalIndex);
        ++outboxes.at(size_t(out[0].TerminalIndex));
    }
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
    // Modem 1 sent its queue meanwhile: it is the least busy now.
    outboxes[1] = 0;
    QStringList numbers{"+659100099"};
    std::vector<CTerminalItem> out;
    manager.DistributeRecipients(numbers, out, loadOf);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].TerminalIndex, 1);
}

TEST_P(BalanceLoadTest, SettingsAreKeptOnePerSimAndFoundWhateverTheCase)
{
    const QString imsi = "24007ABC0000001";
    auto manager = std::make_unique<CBalanceLoadManager>();
    manager->AddTerminal(0, imsi);
    ASSERT_EQ(manager->Init(), 0);
    T setting;
    setting.IMSI = imsi.toLower();
    setting.Scheme = T::QuotaScheme;
    setting.MaxQuota = 500;
    ASSERT_EQ(manager->UpdateBalanceLoad(setting), 0);
    setting.MaxQuota = 700;
    setting.QuotaBasedType = T::PerDay;
    ASSERT_EQ(manager->UpdateBalanceLoad(setting), 0);
    setting.IMSI = "240079999999999"; // a SIM no modem has is stored all the same
    ASSERT_EQ(manager->UpdateBalanceLoad(setting), 0);
    EXPECT_EQ(RowCount("BalanceLoad"), 2);

    T shown;
    shown.TerminalIndex = 42;
    manager->GetBalanceLoadInfo(shown, 0);
    EXPECT_EQ(shown.TerminalIndex, 42) << "the index of the record asked with is not written";
    EXPECT_EQ(shown.IMSI, imsi);
    EXPECT_EQ(shown.MaxQuota, 700);
    T untouched;
    untouched.IMSI = "before";
    manager->GetBalanceLoadInfo(untouched, 1);
    EXPECT_EQ(untouched.IMSI, "before");

    // A restart reads the setting back for the modem that has the SIM.
    manager.reset();
    manager = std::make_unique<CBalanceLoadManager>();
    manager->AddTerminal(3, imsi);
    ASSERT_EQ(manager->Init(), 0);
    T reread;
    manager->GetBalanceLoadInfo(reread, 3);
    EXPECT_EQ(reread.Scheme, T::QuotaScheme);
    EXPECT_EQ(reread.QuotaBasedType, T::PerDay);
    EXPECT_EQ(reread.MaxQuota, 700);
}

TEST_P(BalanceLoadTest, CountsSurviveARestartAndTheEndOfADayWithoutDuplicateRows)
{
    const QString imsi = Imsi(1);
    auto manager = std::make_unique<CBalanceLoadManager>();
    manager->AddTerminal(0, imsi);
    ASSERT_EQ(manager->Init(), 0);
    manager->AddSentCount(imsi);
    manager->AddSentCount(imsi.toLower());
    ASSERT_TRUE(manager->SaveCounts());
    ASSERT_TRUE(manager->SaveCounts()); // nothing changed: nothing written again
    // A second before midnight, after the day's last save; then the next day.
    m_clock.Set(QDateTime(QDate(2026, 6, 12), QTime(23, 59, 59)));
    manager->AddSentCount(imsi);
    m_clock.Set(QDateTime(QDate(2026, 6, 13), QTime(0, 0, 1)));
    manager->AddSentCount(imsi);
    manager->Stop(); // saves what is left, of either day
    manager.reset();
    EXPECT_EQ(RowCount("SIMInfo"), 2);

    manager = std::make_unique<CBalanceLoadManager>();
    manager->AddTerminal(0, imsi);
    ASSERT_EQ(manager->Init(), 0);
    std::vector<std::pair<int, int>> counts; // day, count
    for (const CSimInfoItem &item : manager->GetCounts())
        counts.emplace_back(item.Day, item.MsgCount);
    EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{12, 3}, {13, 1}}));
    manager->AddSentCount(imsi);
    manager->Stop();
    EXPECT_EQ(RowCount("SIMInfo"), 2);
    int stored = 0;
    Database::Select(Database::MainSource,
                     "SELECT \"MsgCount\" FROM \"SIMInfo\" WHERE \"Day\" = 13", {},
                     [&](const QSqlQuery &row) {
                         stored = row.value(0).toInt();
                         return true;
                     });
    EXPECT_EQ(stored, 2);
}

TEST_P(BalanceLoadTest, ASaveTheDatabaseRefusesLosesNothingAndIsShownOnce)
{
    const QString imsi = Imsi(1);
    CBalanceLoadManager manager;
    manager.AddTerminal(0, imsi);
    ASSERT_EQ(manager.Init(), 0);
    // Refused before the first count: the manager's own save pass, which runs at Init and may
    // come late on a loaded machine, meets the same refusal instead of writing the count first.
    ASSERT_TRUE(vexa::test::RefuseRowChanges(Database::MainSource, "SIMInfo", "INSERT", "1 = 1"));
    manager.AddSentCount(imsi);
    EXPECT_FALSE(manager.SaveCounts());
    manager.AddSentCount(imsi);
    EXPECT_FALSE(manager.SaveCounts());
    ASSERT_EQ(m_notices.Texts().size(), 1u);
    EXPECT_TRUE(m_notices.Texts()[0].contains("injected failure"));
    ASSERT_EQ(manager.GetCounts().size(), 1u);
    EXPECT_EQ(manager.GetCounts()[0].MsgCount, 2);
    EXPECT_EQ(RowCount("SIMInfo"), 0);
}

TEST_P(BalanceLoadTest, AnUnreachableDatabaseFailsInitWith221)
{
    if (CurrentBackend() != vexa::test::Backend::Sqlite)
        GTEST_SKIP() << "an unreachable SQLite file stands for every driver's failure";
    m_dataFolder.WriteFile(
        "General.ini",
        "[Database]\nVexaMainDatabase=" + m_dataFolder.File("missing/VexaMain.db").toUtf8() + "\n");
    Database::CloseThreadConnections();
    Database::ReloadConfig();
    CBalanceLoadManager manager;
    manager.AddTerminal(0, Imsi(0));
    EXPECT_EQ(manager.Init(), 221);
    T setting;
    setting.IMSI = Imsi(0);
    EXPECT_EQ(manager.UpdateBalanceLoad(setting), 221);
}

} // namespace
