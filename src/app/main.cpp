#include "quitonsignal.h"
#include "ui/widgets/messageboxnotifier.h"
#include "vexaapp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexa"));
    // The window may live hidden in the tray while dialogs open and close: only the main
    // window's own close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    vexa::ui::MessageBoxNotifier notifier;
    vexa::platform::Notifier::Install(&notifier);
    QuitOnTerminationSignals();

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
