#pragma once

#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "support/tempdatafolder.h"
#include "tools/toolsmanager.h"
#include "ui/support/modaldriver.h"

#include <gtest/gtest.h>

// The accounts windows as the program runs them: a started tools manager in the resource
// handler, General.ini read, a fixed clock (12 March 2026, 14:30) and a driver that answers
// their message boxes. Tests write General.ini with WriteSettings before they open a window.
class AccountsDeskTest : public ::testing::Test
{
protected:
    AccountsDeskTest() { vexa::platform::Notifier::Install(&m_notices); }
    ~AccountsDeskTest() override
    {
        CResourceHandler::GetInstance()->SetToolsManager(nullptr);
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }
    void SetUp() override { Start(); }

    void Start()
    {
        m_tools = std::make_unique<CToolsManager>();
        ASSERT_EQ(m_tools->Init(), 0);
        CResourceHandler::GetInstance()->SetToolsManager(m_tools.get());
        CResourceHandler::GetInstance()->LoadSettings();
    }
    // Replaces General.ini and reads it again, as a start of the program would.
    void WriteSettings(const QByteArray &ini)
    {
        m_folder.WriteFile("General.ini", ini);
        CResourceHandler::GetInstance()->LoadSettings();
    }
    CToolsManager &Tools() { return *m_tools; }

    // Renames a table away so that every statement on it fails, as a database fault would.
    static void BreakTable(const QString &table)
    {
        ASSERT_TRUE(vexa::platform::Database::Exec(
            vexa::platform::Database::MainSource,
            QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%1Gone\"").arg(table)));
    }

    vexa::test::TempDataFolder m_folder;
    vexa::platform::RecordingNotifier m_notices;
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 3, 12), QTime(14, 30))};
    vexa::platform::ScopedClock m_useClock{&m_clock};
    std::unique_ptr<CToolsManager> m_tools;
    vexa::test::ModalDriver m_driver;
};
