/*
 * Runs a work function on a std::thread while a modal progress dialog on the GUI thread polls
 * shared atomics every 40 ms. Each tick maps done/total onto a 0–1000 bar and accepts the dialog
 * once the worker has set the finished flag. Cancel only sets a flag that the work itself must
 * check.
 */
#include "backgroundwork.h"

#include <QProgressDialog>
#include <QTimer>
#include <thread>

namespace vexa::ui {

namespace {
constexpr int PollMs = 40;
constexpr int BarSteps = 1000;
} // namespace

bool RunWithProgress(QWidget *parent, const QString &title, const QString &text,
                     const std::function<void(WorkProgress &)> &work)
{
    WorkProgress progress;
    std::atomic<bool> finished{false};
    QProgressDialog window(text, QStringLiteral("Cancel"), 0, BarSteps, parent);
    window.setObjectName(QStringLiteral("workProgress"));
    window.setWindowTitle(title);
    window.setWindowModality(Qt::WindowModal);
    // Auto-close and auto-reset are off, so a full bar does not close the window before finished
    // is set; only the timer closes it.
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(0);
    QObject::connect(&window, &QProgressDialog::canceled, [&progress] { progress.Cancel(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        const int total = progress.Total();
        if (total > 0)
            window.setValue(int(qint64(std::min(progress.Done(), total)) * BarSteps / total));
        if (finished)
            window.accept();
    });
    std::thread worker([&] {
        work(progress);
        finished = true;
    });
    poll.start(PollMs);
    // The worker captures these locals by reference, so it must be joined before the function
    // returns.
    window.exec();
    poll.stop();
    // Closed before the work ended (Cancel, Escape, the close box): the work is asked to stop.
    if (!finished)
        progress.Cancel();
    worker.join();
    // Any Cancel, even one that arrives after the work has already done all its steps, makes the
    // result false.
    return !progress.Cancelled();
}

} // namespace vexa::ui
