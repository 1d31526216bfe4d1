// One serialised write on a PostgreSQL server over loopback: a row numbered "highest + 1" and
// committed, as every engine writes when several PCs share a database. Each commit first reads the
// transaction's ID, so that a commit whose answer is lost can be looked up instead of written
// twice: this measures what a write costs with that round trip.
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/inifile.h"
#include "platform/serialisedwrite.h"
#include "support/pgserver.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using vexa::platform::Database;
using vexa::platform::SerialisedWrite;
using vexa::platform::SqlResult;

namespace {

const QString kMain = Database::MainSource;

void BM_SerialisedWriteOnServer(benchmark::State &state)
{
    vexa::test::PgServer server;
    if (!server.Start()) {
        state.SkipWithError(QString(server.SkipReason() + server.Error()).toStdString().c_str());
        return;
    }
    QTemporaryDir folder;
    vexa::platform::DataFolder::SetPath(folder.path());
    QString name, error;
    if (!server.CreateDatabase(name, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const QString ini = folder.filePath("General.ini");
    vexa::platform::IniFile::Write(ini, "Database", "VexaMainDriver", "QPSQL");
    vexa::platform::IniFile::Write(ini, "Database", "VexaMainDatabase", name);
    vexa::platform::IniFile::Write(ini, "Database", "VexaMainHost", "127.0.0.1");
    vexa::platform::IniFile::Write(ini, "Database", "VexaMainPort", QString::number(server.Port()));
    vexa::platform::IniFile::Write(ini, "Database", "VexaMainUser", "postgres");
    Database::ReloadConfig();
    Database::Exec(kMain, "CREATE TABLE \"Item\" (\"ItemID\" BIGINT, \"Text\" TEXT)");

    for (auto _ : state) {
        const SqlResult done = SerialisedWrite::InsertNumbered(
            kMain, "Item", "ItemID", 0,
            [](qint64 id) {
                return Database::Exec(kMain, "INSERT INTO \"Item\" VALUES (?, 'text')", {id});
            },
            nullptr);
        if (!done)
            state.SkipWithError(done.error.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations());
    Database::CloseThreadConnections();
}
BENCHMARK(BM_SerialisedWriteOnServer)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
