// The address book's bulk paths at 100,000 rows: an import from a CSV file and from a workbook
// into an empty address book with DuplicationCheck on (every stage timed, the peak memory and the
// longest gap of the window's event loop while the work runs), a do-not-call import of 100,000
// entries, and an export of 100,000 contacts.
#include "addressbook/addressbookmanager.h"
#include "core/delimitedtext.h"
#include "core/resourcehandler.h"
#include "core/workbook.h"
#include "core/xlsxsaver.h"
#include "platform/datafolder.h"
#include "platform/inifile.h"
#include "ui/addressbook/addressbookexport.h"
#include "ui/addressbook/addressbookimport.h"
#include "ui/addressbook/importconvert.h"
#include "ui/addressbook/importfile.h"
#include "ui/widgets/backgroundwork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Every benchmark here builds this many rows, entries or contacts, and Import's check at the end
// expects exactly this many contacts to be stored.
constexpr int Rows = 100000;

QStringList Row(int i)
{
    return {QStringLiteral("Person %1").arg(i), QStringLiteral("9%1").arg(1000000 + i),
            QStringLiteral("person%1@example.com").arg(i), i % 2 ? "Male" : "Female",
            QStringLiteral("Group %1").arg(i % 50)};
}

// Written as the workbook's first row and handed to the converter as the column mapping; the CSV
// file gets data rows only.
const QStringList Mapping{"Full Name", "Mobile Number", "Email", "Gender", "Contact Group"};

// A fresh data folder with an empty address book that checks duplicates.
class Book
{
public:
    // The data folder is set before the ini is written and before the engine starts, so both land
    // in the temporary directory; the engine is registered with the resource handler only after
    // Init returns 0.
    Book()
    {
        vexa::platform::DataFolder::SetPath(m_dir.path());
        vexa::platform::IniFile::Write(m_dir.filePath("AddressBook.ini"), "General",
                                       "DuplicationCheck", "1");
        m_engine = std::make_unique<CAddressBookManager>();
        if (m_engine->Init() != 0)
            qFatal("the address book did not start");
        CResourceHandler::GetInstance()->SetAddressBookManager(m_engine.get());
    }
    // Unregisters the engine from the resource handler before cleaning it up; the members are then
    // destroyed in reverse order, so the engine goes before the folder is removed.
    ~Book()
    {
        CResourceHandler::GetInstance()->SetAddressBookManager(nullptr);
        m_engine->CleanUp();
    }
    CAddressBookManager &Engine() { return *m_engine; }
    QString File(const QString &name) const { return m_dir.filePath(name); }

private:
    // Declared before m_engine so that it outlives the engine during destruction.
    QTemporaryDir m_dir;
    std::unique_ptr<CAddressBookManager> m_engine;
};

// ru_maxrss is reported in kilobytes on Linux, so dividing by 1024 gives megabytes; it is the peak
// of the whole process so far, so a later benchmark reports at least any earlier peak.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs the work as the windows do, off the UI thread behind the progress window, and gives the
// longest time the UI thread's event loop went without running a 5 ms timer.
double LongestGapMs(const std::function<void(vexa::ui::WorkProgress &)> &work)
{
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    // Each tick records the time since the previous tick, so an event loop that never stalls
    // reports about 5 ms, the timer's own interval.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start(5);
    vexa::ui::RunWithProgress(nullptr, "Import Address Book", "Importing...", work);
    tick.stop();
    return double(longest);
}

// Each iteration pauses the clock to build a fresh, empty book and its input file, so only the
// read, convert, validate and store stages are timed.
void Import(benchmark::State &state, int fileType)
{
    for (auto _ : state) {
        state.PauseTiming();
        Book book;
        QString path;
        // The workbook gets Mapping as its first row followed by Rows data rows, all on one sheet
        // named "Contacts", the name later passed to ReadImportFile.
        if (fileType == vexa::ui::ImportExcel) {
            vexa::core::Workbook workbook;
            vexa::core::WorkbookSheet sheet;
            sheet.name = "Contacts";
            sheet.readRows = vexa::core::kXlsxRows;
            sheet.rows.append(Mapping);
            for (int i = 0; i < Rows; ++i)
                sheet.rows.append(Row(i));
            workbook.sheets.append(sheet);
            path = book.File("contacts.xlsx");
            QString error;
            if (!vexa::core::SaveXlsxFile(path, workbook, error))
                qFatal("no workbook");
        } else {
            // The rows are joined with commas and then encoded into the file in one write.
            QStringList lines;
            for (int i = 0; i < Rows; ++i)
                lines << vexa::core::delimited::JoinRow(Row(i), ",");
            path = book.File("contacts.csv");
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(vexa::core::delimited::EncodeRows(lines));
        }
        state.ResumeTiming();
        double read = 0, convert = 0, validate = 0, store = 0;
        vexa::ui::StoreOutcome outcome;
        // Each stage ends with stage.restart(), which returns milliseconds; dividing by 1000 gives
        // seconds, so a return of 2350 is stored as 2.35.
        const double gap = LongestGapMs([&](vexa::ui::WorkProgress &work) {
            vexa::ui::WorkProgressAdapter progress(work);
            QElapsedTimer stage;
            stage.start();
            vexa::ui::ImportTable table;
            QString error;
            vexa::ui::ReadImportFile(path, fileType, "Contacts", table, error);
            read = stage.restart() / 1000.0;
            vexa::ui::CImportConverter converter(*book.Engine().ContactInfo, book.Engine(), Mapping,
                                                 true, fileType == vexa::ui::ImportExcel);
            // Reserved to the table's row count, since the loop adds one record per row.
            std::vector<CUser> records;
            records.reserve(size_t(table.rows.size()));
            for (const QStringList &row : std::as_const(table.rows))
                records.push_back(converter.Convert(row));
            convert = stage.restart() / 1000.0;
            vexa::ui::ValidatedImport validated;
            // The records are moved into validation, and only validated.passed goes on to storage,
            // together with the groups the converter collected.
            vexa::ui::ValidateImport(book.Engine(), std::move(records), validated, progress);
            validate = stage.restart() / 1000.0;
            outcome = vexa::ui::StoreImport(book.Engine(), validated.passed, converter.NewGroups(),
                                            progress);
            store = stage.restart() / 1000.0;
        });
        // The counters below are still filled in when the iteration is marked as skipped.
        if (outcome.result != 0 || book.Engine().GetContactCount() != Rows)
            state.SkipWithError("not every row was imported");
        state.counters["read_s"] = read;
        state.counters["convert_s"] = convert;
        state.counters["validate_s"] = validate;
        state.counters["store_s"] = store;
        state.counters["total_s"] = read + convert + validate + store;
        state.counters["ui_gap_ms"] = gap;
        state.counters["peak_MB"] = PeakMegabytes();
    }
}

void BM_ImportCsv(benchmark::State &state)
{
    Import(state, vexa::ui::ImportCsv);
}
void BM_ImportXlsx(benchmark::State &state)
{
    Import(state, vexa::ui::ImportExcel);
}

// A book of 100,000 stored contacts.
void Fill(Book &book)
{
    // Index 0 holds the name, index 1 a "+659" number and Int[0] alternates 0 and 1; all contacts
    // are added in one AddContacts call.
    std::vector<CUser> contacts(Rows);
    for (int i = 0; i < Rows; ++i) {
        contacts[size_t(i)].ContactInfoStr[0] = QStringLiteral("Person %1").arg(i);
        contacts[size_t(i)].ContactInfoStr[1] = QStringLiteral("+659%1").arg(1000000 + i);
        contacts[size_t(i)].ContactInfoInt[0] = i % 2;
    }
    book.Engine().AddContacts(contacts, CBaseAddrBkManager::NoReferral);
}

void BM_DncImport(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Book book;
        Fill(book);
        // The numbers carry no "+65", unlike the stored contacts; Int[0] is 1 for every third
        // entry (i = 0, 3, 6 ...), which is 33,334 of the 100,000.
        std::vector<CUser> entries(Rows);
        for (int i = 0; i < Rows; ++i) {
            entries[size_t(i)].ContactInfoStr[0] = QStringLiteral("9%1").arg(1000000 + i);
            entries[size_t(i)].ContactInfoInt[0] = i % 3 == 0 ? 1 : 0;
        }
        state.ResumeTiming();
        vexa::platform::SilentProgress progress;
        if (book.Engine().ImportDNCList(entries, &progress) != 0)
            state.SkipWithError("the import failed");
    }
}

void BM_Export(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Book book;
        Fill(book);
        std::vector<CUser> contacts;
        // The contacts and fields are gathered while the clock is paused, so only
        // ExportAddressBook is timed.
        book.Engine().GetAllContacts(contacts);
        vexa::ui::ExportRequest request;
        for (const char *name : {"Full Name", "Mobile Number", "Gender", "Date Of Birth"})
            request.fields
                << book.Engine()
                       .ContactInfo->Fields[book.Engine().ContactInfo->FindFieldIndex(name)];
        request.includeGroups = true;
        // The format comes from the benchmark's argument, comma or Excel, and the file extension
        // follows it.
        request.format = int(state.range(0));
        request.path = book.File(request.format == vexa::ui::ExportExcel ? "out.xlsx" : "out.csv");
        state.ResumeTiming();
        vexa::platform::SilentProgress progress;
        QString written, error;
        if (!vexa::ui::ExportAddressBook(request, contacts, {}, progress, written, error))
            state.SkipWithError(error.toUtf8().constData());
    }
}

// Each benchmark runs a single iteration by wall-clock time and reports in seconds, because the
// setup is rebuilt on every iteration.
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DncImport)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Export)
    ->Arg(vexa::ui::ExportComma)
    ->Arg(vexa::ui::ExportExcel)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform unless the caller has chosen one, so the widgets and
    // timers run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released after all benchmarks have finished, once every Book has already unregistered its
    // engine.
    CResourceHandler::Release();
    return 0;
}
