// Long work runs off the UI thread behind a progress window: the call must come back only once
// the work has ended, and Cancel must reach the work.
#include "ui/support/modaldriver.h"
#include "ui/widgets/backgroundwork.h"

#include <QProgressDialog>
#include <QPushButton>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// RunWithProgress runs the work on another thread. The steps counter is read only after the call
// returns, and its value of 1000 shows that the call waited for the work to end.
TEST(BackgroundWork, ReturnsWhenTheWorkHasEnded)
{
    // The driver stays alive for the whole call so it can handle the progress window if one opens.
    vexa::test::ModalDriver driver;
    std::thread::id worker;
    int steps = 0;
    const bool finished = vexa::ui::RunWithProgress(nullptr, "Export", "Exporting...",
                                                    [&](vexa::ui::WorkProgress &progress) {
                                                        // The worker's thread ID is recorded so the test can
                                                        // check that it is not the calling thread's.
                                                        worker = std::this_thread::get_id();
                                                        progress.SetTotal(1000);
                                                        for (steps = 0; steps < 1000; ++steps)
                                                            progress.SetDone(steps + 1);
                                                    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(steps, 1000);
    EXPECT_NE(worker, std::this_thread::get_id()) << "not on the UI thread";
}

TEST(BackgroundWork, CancelReachesTheWork)
{
    vexa::test::ModalDriver driver;
    // The hook checks the window's title and label, then clicks its first push button, which is
    // taken to be Cancel.
    driver.OnNextDialog<QProgressDialog>([](QProgressDialog &window) {
        EXPECT_EQ(window.windowTitle(), "Export");
        EXPECT_EQ(window.labelText(), "Exporting...");
        window.findChild<QPushButton *>()->click(); // "Cancel"
    });
    bool sawCancel = false;
    const bool finished = vexa::ui::RunWithProgress(
        nullptr, "Export", "Exporting...", [&](vexa::ui::WorkProgress &progress) {
            // The work polls Cancelled() until it is set. The 20-second deadline makes a lost
            // cancel fail the test instead of hanging it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!progress.Cancelled() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            sawCancel = progress.Cancelled();
        });
    // A cancelled run returns false even though the work function itself returned normally.
    EXPECT_FALSE(finished);
    EXPECT_TRUE(sawCancel);
}
