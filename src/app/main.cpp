#include "quitonsignal.h"
#include "ui/widgets/messageboxnotifier.h"
#include "vexaapp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexa"));
    vexa::ui::MessageBoxNotifier notifier;
    vexa::platform::Notifier::Install(&notifier);
    QuitOnTerminationSignals();

    int result = 1;
    {
        CVexaApp app(QApplication::arguments());
        if (app.InitInstance())
            result = QApplication::exec();
        app.ExitInstance();
    }
    vexa::platform::Notifier::Install(nullptr);
    return result;
}
