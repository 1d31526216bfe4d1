#include "quitonsignal.h"
#include "ui/widgets/messageboxcaption.h"
#include "ui/widgets/messageboxnotifier.h"
#include "ui/widgets/readonlyfields.h"
#include "ui/widgets/sectionclick.h"
#include "ui/widgets/wholetextrows.h"
#include "vexaapp.h"

#include <QApplication>
#include <csignal>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexa"));
    // The window may live hidden in the tray while dialogs open and close: only the main
    // window's own close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    vexa::ui::FitMessageBoxCaptions();
    vexa::ui::SelectSectionOnClickInEveryField();
    vexa::ui::LookReadOnlyInEveryField();
    vexa::ui::LayOutWholeTextRowsInEveryList();
    vexa::ui::MessageBoxNotifier notifier;
    vexa::platform::Notifier::Install(&notifier);
    const ScopedQuitOnSignals quitOnSignals;
    // A write past the file size limit must fail as a write to a full disk does (EFBIG there,
    // ENOSPC here) and be handled as a failed write; the signal's default would end the program
    // at once, without its shutdown.
    std::signal(SIGXFSZ, SIG_IGN);

    int result = 1;
    {
        CVexaApp app(QApplication::arguments());
        if (app.InitInstance()) {
            // The main window's confirmed close ends the event loop, then the shutdown runs.
            QObject::connect(app.MainFrame(), &CMainFrame::Closed, &application,
                             &QApplication::quit);
            result = QuitRequested() ? 0 : QApplication::exec();
        } else if (QuitRequested()) {
            result = 0; // stopped during start-up, as asked
        }
        app.ExitInstance();
    }
    vexa::platform::Notifier::Install(nullptr);
    return result;
}
