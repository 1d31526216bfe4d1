// A window hidden in the tray comes back only through its tray icon. Many Linux trays (the
// StatusNotifierItem ones) report a click on the icon as its primary activation and never as a
// double-click, so that activation must open the window too, or the program is out of reach.
#include "ui/shell/systemtray.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

TEST(SystemTray, ActivationsThatBringTheWindowBack)
{
    vexa::ui::SystemTray tray;
    tray.Add(vexa::ui::AppTrayIcon, QIcon(), "Vexa");
    auto *icon = tray.findChild<QSystemTrayIcon *>();
    ASSERT_TRUE(icon);
    QSignalSpy activated(&tray, &vexa::ui::ITray::DoubleClicked);
    const struct
    {
        QSystemTrayIcon::ActivationReason reason;
        bool opens;
    } cases[] = {{QSystemTrayIcon::DoubleClick, true},
                 {QSystemTrayIcon::Trigger, true},
                 {QSystemTrayIcon::Context, false},
                 {QSystemTrayIcon::MiddleClick, false}};
    for (const auto &c : cases) {
        activated.clear();
        Q_EMIT icon->activated(c.reason);
        ASSERT_EQ(activated.count(), c.opens ? 1 : 0) << c.reason;
        if (c.opens) {
            EXPECT_EQ(activated.front().front().toInt(), vexa::ui::AppTrayIcon);
        }
    }
}
