// New SMS are announced from a modem's inbox thread, while windows live on the user-interface
// thread: the notice must reach the tray there, add the "New incoming SMS" icon only when asked,
// and never make the modem thread wait. The tune is five rising notes, not a single beep.
#include "support/waituntil.h"
#include "ui/shell/newsmsnotice.h"
#include "ui/shell/tray.h"
#include "ui/support/faketray.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using vexa::test::FakeTray;

TEST(NewSMSNotice, ShowsTheBalloonTuneAndIconOnTheWindowThread)
{
    FakeTray tray;
    std::vector<QThread *> tuneThreads;
    QByteArray played;
    CNewSMSNotice notice(tray, [&](const QByteArray &wav) {
        tuneThreads.push_back(QThread::currentThread());
        played = wav;
    });

    std::thread inbox([&] {
        notice.ShowNewSMS({3, false, true});
        notice.ShowNewSMS({1, true, false});
    });
    inbox.join();
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return tray.Balloons().size() == 2; }));

    const auto balloons = tray.Balloons();
    EXPECT_EQ(balloons[0].id, vexa::ui::AppTrayIcon);
    EXPECT_EQ(balloons[0].title, "Incoming SMS");
    EXPECT_EQ(balloons[0].text, "3 SMS received.");
    EXPECT_EQ(balloons[0].timeoutMs, 5000);
    EXPECT_EQ(balloons[1].text, "1 SMS received.");
    EXPECT_TRUE(tray.IsShown(vexa::ui::NewSMSTrayIcon));
    EXPECT_EQ(tray.Tip(vexa::ui::NewSMSTrayIcon), "New incoming SMS");
    ASSERT_EQ(tuneThreads.size(), 1u) << "only the notice with the Sound setting on plays";
    EXPECT_EQ(tuneThreads[0], QThread::currentThread());
    EXPECT_EQ(played, vexa::platform::ToneSequenceWav(
                          {{523, 150}, {587, 150}, {659, 150}, {698, 150}, {784, 150}}));
}

TEST(NewSMSNotice, WithoutTheIconRequestNoIconIsAdded)
{
    FakeTray tray;
    CNewSMSNotice notice(tray, [](const QByteArray &) {});
    notice.ShowNewSMS({2, false, false});
    ASSERT_TRUE(vexa::test::WaitUntil([&] { return tray.Balloons().size() == 1; }));
    EXPECT_FALSE(tray.IsShown(vexa::ui::NewSMSTrayIcon));
}
