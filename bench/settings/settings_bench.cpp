// Reading the start-up settings from General.ini: the resource handler reads some forty keys in
// one go, and a settings file can carry a huge line (a 30 MB value pasted into a field). The file
// is parsed once for all keys, so start-up costs one read of the file, however many keys.
#include "core/resourcehandler.h"
#include "platform/datafolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void LoadSettings(benchmark::State &state)
{
    QTemporaryDir dir;
    vexa::platform::DataFolder::SetPath(dir.path());
    QFile file(dir.filePath("General.ini"));
    file.open(QIODevice::WriteOnly);
    file.write("[General]\nTitle=Front Desk\nStartMode=0\n[LetterHead]\nCompanyName=");
    file.write(QByteArray(state.range(0), 'x'));
    file.write("\n[Debug]\nDebugOn=0\n");
    file.close();
    for (auto _ : state)
        CResourceHandler::GetInstance()->LoadSettings();
    state.SetBytesProcessed(state.iterations() * state.range(0));
    CResourceHandler::Release();
}
BENCHMARK(LoadSettings)->Arg(1000)->Arg(30 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
