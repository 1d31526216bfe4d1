// A program for the Scheduler Calendar's on-screen test, run on an X display of the test's own
// under a window manager:
//   calendaronscreen FILE  opens the Scheduler Calendar as the scheduler page does, waits until
//                          the window manager has framed it, saves what the screen shows as FILE
//                          and prints where the window lies, as Qt sees it:
//                            window X Y WIDTH HEIGHT      the window's own area
//                            frame X Y WIDTH HEIGHT       the window with its frame and title bar
//                            available X Y WIDTH HEIGHT   the screen's room for windows
//                            grid SCROLL DAYWIDTH         how far the week scrolls sideways, and
//                                                         the width of a day column
#include "ui/scheduling/schedulercalendardlg.h"
#include "ui/widgets/wholetextrows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QWindow>
#include <cstdio>

namespace {

void Print(const char *what, const QRect &rect)
{
    std::printf("%s %d %d %d %d\n", what, rect.x(), rect.y(), rect.width(), rect.height());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: calendaronscreen FILE\n");
        return 64;
    }
    vexa::ui::LayOutWholeTextRowsInEveryList();
    CSchedulerCalendarDlg dialog;
    dialog.show();
    // The frame is known once the window manager has put the window in it.
    QDeadlineTimer deadline(60000);
    while (!(dialog.windowHandle()->isExposed() && dialog.frameGeometry() != dialog.geometry())
           && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    dialog.repaint();
    QGuiApplication::sync();
    if (!dialog.screen()->grabWindow(0).save(arguments[0]))
        return 2;
    Print("window", dialog.geometry());
    Print("frame", dialog.frameGeometry());
    Print("available", dialog.screen()->availableGeometry());
    const auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("weekGrid"));
    std::printf("grid %d %d\n", grid->horizontalScrollBar()->maximum(), grid->columnWidth(7));
    return 0;
}
