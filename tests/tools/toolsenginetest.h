#pragma once

#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "support/backend.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A started tools engine in a fresh data folder on each database backend: its notices recorded,
// the clock standing at 12 March 2026 14:30.
template <class Engine> class ToolsEngineTest : public ::testing::TestWithParam<vexa::test::Backend>
{
protected:
    ToolsEngineTest() { vexa::platform::Notifier::Install(&m_notices); }
    ~ToolsEngineTest() override
    {
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }
    void SetUp() override
    {
        VEXA_USE_BACKEND(GetParam(), m_folder.Path());
        ASSERT_EQ(m_engine.Init(), 0);
    }

    // What the next start of the program sees.
    std::unique_ptr<Engine> Restarted()
    {
        auto engine = std::make_unique<Engine>();
        EXPECT_EQ(engine->Init(), 0);
        return engine;
    }

    vexa::test::TempDataFolder m_folder;
    vexa::platform::RecordingNotifier m_notices;
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 3, 12), QTime(14, 30))};
    vexa::platform::ScopedClock m_useClock{&m_clock};
    Engine m_engine;
};

// Each row the statement selects from the main data source, its columns joined by '|'.
QStringList MainRows(const QString &sql);
