// The local engine at 100,000 contacts: start-up load, the number lookup every SMS makes, the
// recipients of a 10,000-member group, and the memory the loaded cache takes; and the rules that
// write a number in its international form.
#include "addressbook/addressbookmanager.h"
#include "addressbook/numberform.h"
#include "addressbook/userset.h"
#include "platform/database.h"
#include "platform/datafolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

using vexa::platform::Database;

namespace {

constexpr int ContactCount = 100000;
constexpr int GroupSize = 10000;
constexpr long BigGroup = 1;

QString MobileOf(int i)
{
    return QStringLiteral("+659%1").arg(1000000 + i * 7, 7, 10, QLatin1Char('0'));
}

// A data folder with 100,000 contacts, built once for every benchmark of the run.
class Book
{
public:
    static Book &Get()
    {
        static Book book;
        return book;
    }

private:
    Book()
    {
        vexa::platform::DataFolder::SetPath(m_dir.path());
        CUserSet table(Database::MainSource);
        table.EnsureTables();
        vexa::platform::Transaction transaction(Database::MainSource);
        const QDateTime added(QDate(2013, 3, 1), QTime(9, 30));
        for (int i = 0; i < ContactCount; ++i) {
            CUser user;
            user.UserID = i + 1;
            user.ContactInfoStr[0] = QStringLiteral("Contact Number %1").arg(i);
            user.ContactInfoStr[1] = MobileOf(i);
            user.ContactInfoStr[2] = QStringLiteral("First%1").arg(i);
            user.ContactInfoStr[8] = QStringLiteral("Blk %1 Example Street #01-23").arg(i % 900);
            user.ContactInfoStr[9] = QStringLiteral("contact%1@example.com").arg(i);
            user.ContactInfoStr[12] = QString::number(i % 500);
            user.ContactInfoInt[0] = i % 2;
            user.ContactInfoInt[1] = i % 3 == 0 ? 1 : 0;
            user.ContactInfoDate[0]
                = QDateTime(QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28), QTime(0, 0));
            user.ContactInfoDate[1] = added;
            user.GrpIDs = {long(2 + i % 20)};
            if (i % (ContactCount / GroupSize) == 0)
                user.GrpIDs.push_back(BigGroup);
            table.Insert(user);
        }
        transaction.Commit();
    }

    QTemporaryDir m_dir;
};

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void BM_StartUpLoad(benchmark::State &state)
{
    Book::Get();
    for (auto _ : state) {
        CAddressBookManager engine;
        if (engine.Init() != 0 || engine.GetContactCount() != ContactCount)
            state.SkipWithError("the engine did not load the book");
    }
}
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadedEngineMemory(benchmark::State &state)
{
    Book::Get();
    for (auto _ : state) {
        const long before = ResidentKiB();
        auto engine = std::make_unique<CAddressBookManager>();
        engine->Init();
        long found = 0;
        engine->FindUserIDByMobile(found, MobileOf(1)); // builds the lookup index too
        state.counters["resident_MB"] = double(ResidentKiB() - before) / 1024.0;
        state.counters["process_MB"] = double(ResidentKiB()) / 1024.0;
    }
}
BENCHMARK(BM_LoadedEngineMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

class LoadedEngine : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State &) override
    {
        Book::Get();
        if (!engine) {
            engine = std::make_unique<CAddressBookManager>();
            engine->Init();
        }
    }
    static std::unique_ptr<CAddressBookManager> engine;
};
std::unique_ptr<CAddressBookManager> LoadedEngine::engine;

BENCHMARK_DEFINE_F(LoadedEngine, FindUserIDByMobile)(benchmark::State &state)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, ContactCount - 1);
    const bool hit = state.range(0) != 0;
    long found = 0;
    for (auto _ : state) {
        const int i = pick(random);
        // A hit as the modem reports it (the last 8 digits), or a number not in the book.
        const QString number = hit ? MobileOf(i).right(8) : QStringLiteral("+6580000000");
        benchmark::DoNotOptimize(engine->FindUserIDByMobile(found, number));
    }
}
BENCHMARK_REGISTER_F(LoadedEngine, FindUserIDByMobile)
    ->Arg(1)
    ->Arg(0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_DEFINE_F(LoadedEngine, GetRecipientMobilesOfAGroup)(benchmark::State &state)
{
    const std::vector<CRecipient> recipients{CRecipient(CRecipient::Group, BigGroup)};
    for (auto _ : state) {
        std::vector<QString> mobiles;
        engine->GetRecipientMobiles(mobiles, recipients, true);
        if (mobiles.size() < size_t(GroupSize) / 2)
            state.SkipWithError("the group lost its members");
    }
}
BENCHMARK_REGISTER_F(LoadedEngine, GetRecipientMobilesOfAGroup)->Unit(benchmark::kMillisecond);

// The number rule each typed, imported or gateway number goes through: a Swedish number written
// the national way (read by the library), text the library cannot read (the plain prefix), and a
// pasted cell of 100,000 digits (refused before the library, whose time grows with the square of
// the length).
void BM_InternationalNumber(benchmark::State &state)
{
    const QString typed = state.range(0) == 1   ? QStringLiteral("070 333 44 55")
                          : state.range(0) == 0 ? QStringLiteral("abc")
                                                : QString(100000, QLatin1Char('7'));
    for (auto _ : state)
        benchmark::DoNotOptimize(vexa::addressbook::InternationalNumber(typed, "+46"));
}
BENCHMARK(BM_InternationalNumber)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// Every "+" number a contact is stored with now goes through the library too: one written with
// the trunk prefix in brackets (read), and one of no country (kept as it stands).
void BM_InternationalForm(benchmark::State &state)
{
    const QString written = state.range(0) == 1 ? QStringLiteral("+44 (0)7700 900123")
                                                 : QStringLiteral("+999 123 456");
    for (auto _ : state)
        benchmark::DoNotOptimize(vexa::addressbook::InternationalForm(written));
}
BENCHMARK(BM_InternationalForm)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
