#pragma once

#include "tempdatafolder.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace vexa::test {

// The database servers every table test runs on: the same cases on each.
enum class Backend
{
    Sqlite,
    PostgreSql
};

// "Sqlite" or "PostgreSql", the last part of a parameterised test's name.
std::string BackendName(const ::testing::TestParamInfo<Backend> &info);
void PrintTo(Backend backend, std::ostream *os);

// Points both data sources ("Vexa Main", "VexaExt") of the data folder at the backend through its
// General.ini [Database]: SQLite keeps the default files; on PostgreSQL each data source gets a
// fresh database of its own on the run's throw-away server. Returns an empty string when done,
// else why the backend cannot be had here (the test then skips). Where the server binaries are
// installed but the server is not running, the test fails as well.
QString UseBackend(Backend backend, const QString &dataFolder);

// The same for a named data source only, on a database of its own (or the given database).
QString UseBackendFor(Backend backend, const QString &dataFolder, const QString &dataSource,
                      const QString &database = {});

// Makes the database refuse, with the text "injected failure", every row change of the event
// (INSERT, UPDATE or DELETE) on the table for which the condition holds (SQL over NEW or OLD), as
// a fault of the database would: a trigger on either backend, whose name goes to *trigger.
bool RefuseRowChanges(const QString &dataSource, const QString &table, const QString &event,
                      const QString &condition, QString *trigger = nullptr);
// Ends that refusal (the fault is mended).
bool AllowRowChanges(const QString &dataSource, const QString &table, const QString &trigger);

// A test with a temporary data folder whose data sources lie on the test's backend.
class BackendTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    Backend CurrentBackend() const { return GetParam(); }

    TempDataFolder m_dataFolder;
};

// An existing fixture run on each backend: the data folder its constructor installed is switched
// to the backend before the fixture's own SetUp starts any engine.
//     class ThingFixture : public ::testing::Test { TempDataFolder m_folder; ... };
//     using ThingTest = vexa::test::OnEachBackend<ThingFixture>;
//     VEXA_INSTANTIATE_ON_BACKENDS(ThingTest);
//     TEST_P(ThingTest, KeepsWhatWasWritten) { ... }
template <class Fixture>
class OnEachBackend : public Fixture, public ::testing::WithParamInterface<Backend>
{
protected:
    void SetUp() override;
};

// The data folder installed now (the one a TempDataFolder made).
QString CurrentDataFolder();

} // namespace vexa::test

// In a void function (SetUp, a test body): switch the data folder to the backend or skip.
#define VEXA_USE_BACKEND(backend, folderPath)                                                      \
    do {                                                                                           \
        const QString vexaSkipReason_ = ::vexa::test::UseBackend((backend), (folderPath));         \
        if (!vexaSkipReason_.isEmpty())                                                            \
            GTEST_SKIP() << vexaSkipReason_.toStdString();                                         \
    } while (false)

// Runs the parameterised suite on every backend.
#define VEXA_INSTANTIATE_ON_BACKENDS(Suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Backends, Suite,                                                                           \
        ::testing::Values(::vexa::test::Backend::Sqlite, ::vexa::test::Backend::PostgreSql),       \
        ::vexa::test::BackendName)

template <class Fixture> void vexa::test::OnEachBackend<Fixture>::SetUp()
{
    VEXA_USE_BACKEND(this->GetParam(), CurrentDataFolder());
    Fixture::SetUp();
}
