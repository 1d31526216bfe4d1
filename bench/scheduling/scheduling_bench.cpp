// A busy practice's appointment book: 10,000 appointments, each with three recipients and its
// reminders on, none due yet. The reminder pass holds the appointment-list lock that the windows'
// reads wait on, so compare it with 50 ms; loading the book at start-up with 1 s.
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/datafolder.h"
#include "scheduling/apptbkmanager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The diary puts forty appointments on each day, so these 10,000 fill 250 days.
constexpr int ApptCount = 10000;
// Both benchmarks fix the clock at this moment, and every appointment lies thirty or more days
// after it, whatever the run's own date.
const QDateTime Now(QDate(2026, 6, 12), QTime(9, 30));

// A data folder holding the appointments, built once for the run.
class Diary
{
public:
    // Built on the first call and kept for the whole run; it sets the data folder, so it must run
    // before any manager reads the book.
    static Diary &Get()
    {
        static Diary diary;
        return diary;
    }

private:
    // Start runs once only to make the tables and is stopped again; the import then writes all
    // 10,000 appointments into them in one call.
    Diary()
    {
        vexa::platform::DataFolder::SetPath(m_dir.path());
        CApptBkManager appts;
        if (appts.Start() != 0)
            qFatal("the appointment tables could not be made");
        appts.Stop();
        std::vector<CApptItem> imported(ApptCount);
        for (int i = 0; i < ApptCount; ++i) {
            CApptItem &appt = imported[size_t(i)];
            // i / 40 moves on one day every forty appointments: appointment 85 gives 85 / 40 = 2,
            // so it falls 32 days after Now.
            const QDate day = Now.date().addDays(30 + i / 40);
            appt.ApptYr = day.year();
            appt.ApptMonth = quint8(day.month());
            appt.ApptDay = quint8(day.day());
            // Hours run 8 to 17 in turn, and 40 is a multiple of 10, so each day holds four
            // appointments in each hour.
            appt.StartHour = quint8(8 + i % 10);
            appt.Subject = QStringLiteral("Checkup");
            appt.SMSReminder = 1;
            appt.IsFirstSMS = appt.IsSecondSMS = 1;
            appt.FirstNum = 2;
            appt.SecondNum = 1;
            appt.SecondDateType = CApptItem::Weeks;
            appt.Message1 = appt.Message2 = QStringLiteral("See you on {ApptDate} at {ApptTime}");
            // Two contacts, one from 1 to 500 and one from 501 to 1000, plus a group from 1 to 20,
            // so the same recipients recur across the book.
            appt.Recipients = {CRecipient(CRecipient::Contact, 1 + i % 500),
                               CRecipient(CRecipient::Contact, 501 + i % 500),
                               CRecipient(CRecipient::Group, 1 + i % 20)};
        }
        if (appts.ImportAppointments(imported) != 0)
            qFatal("the appointments could not be written");
    }

    // The folder and the appointments in it last until the static diary is destroyed at exit.
    QTemporaryDir m_dir;
};

void BM_ReminderPassNothingDue(benchmark::State &state)
{
    Diary::Get();
    // Every pass runs against the fixed Now, so no reminder comes due during the run.
    vexa::platform::FixedClock clock(Now);
    vexa::platform::ScopedClock useClock(&clock);
    CApptBkManager appts;
    if (appts.Start() != 0)
        state.SkipWithError("the appointments could not be loaded");
    appts.Stop(); // the passes below are the benchmark's own
    std::vector<CApptItem> all;
    appts.GetAllAppointments(all);
    // The last appointment's three recipients are checked as well as the count, so a load that
    // drops recipients is reported rather than timed; a skip before the loop means the loop does
    // not run.
    if (all.size() != size_t(ApptCount) || all.back().Recipients.size() != 3)
        state.SkipWithError("the appointments did not load whole");
    for (auto _ : state)
        appts.ProcessReminders();
}
BENCHMARK(BM_ReminderPassNothingDue)->Unit(benchmark::kMillisecond);

void BM_LoadAppointmentsAtStart(benchmark::State &state)
{
    Diary::Get();
    vexa::platform::FixedClock clock(Now);
    vexa::platform::ScopedClock useClock(&clock);
    // Each pass builds a fresh manager so that Start reads the whole book from the folder; only
    // Start is timed, and the stop and the check are paused out.
    for (auto _ : state) {
        CApptBkManager appts;
        if (appts.Start() != 0)
            state.SkipWithError("the appointments could not be loaded");
        state.PauseTiming();
        appts.Stop();
        // The check expects the last appointment number to equal ApptCount once the whole book is
        // loaded.
        if (appts.GetLastApptNumber() != ApptCount)
            state.SkipWithError("the appointments did not load whole");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAppointmentsAtStart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released after every benchmark has finished, while the application object still exists.
    CResourceHandler::Release();
    return 0;
}
