// Without a display a start-up message must not wait for a click nobody can give: the text goes
// to standard error and the debug log, and nothing modal opens.
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "support/tempdatafolder.h"
#include "ui/widgets/messageboxnotifier.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(MessageBoxNotifier, OffscreenWritesTheLogAndShowsNothing)
{
    vexa::test::TempDataFolder folder;
    folder.WriteFile("General.ini", "[Debug]\nDebugOn=1\n");
    vexa::platform::FixedClock clock(QDateTime(QDate(2026, 4, 12), QTime(8, 0)));
    vexa::platform::ScopedClock installed(&clock);
    CResourceHandler::GetInstance()->GetDebugTool().LoadSettings();

    ASSERT_FALSE(vexa::ui::MessageBoxNotifier::HasDisplay());
    vexa::ui::MessageBoxNotifier notifier;
    testing::internal::CaptureStderr();
    notifier.Notify({"Vexa is already running!", "Vexa", vexa::platform::NoticeKind::Warning});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vexa: Vexa is already running!\n");
    EXPECT_EQ(folder.ReadFile("VexaDebug20260412.txt"),
              "12/04/2026\t08:00:00\tATTENTION: Vexa: Vexa is already running!\r\n");
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    CResourceHandler::Release();
}
