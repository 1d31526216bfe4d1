// A program for the splash's on-screen test, run on an X display of the test's own.
//   splashstart hold FOLDER  runs start-up on the data folder FOLDER with the splash; its one
//                            manager opens a dialog over the splash (as the modem detection
//                            window does), closes it, then holds the user-interface thread: it
//                            prints "holding ID" (the splash's X window) and waits for a line
//                            on its standard input. The picture the splash
//                            shows is left in FOLDER/splash-picture.png.
//   splashstart grab FILE [cover X Y WIDTH HEIGHT]
//                            saves what the screen shows as FILE; with cover, after a window of
//                            its own (one the window manager leaves alone, as a menu) was shown
//                            over that rectangle and went again.
#include "app/startupsequence.h"
#include "platform/datafolder.h"
#include "ui/shell/shellpictures.h"
#include "ui/shell/splashwnd.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Stands where the detection window stands, larger than the splash, in a colour the picture
// lacks; closes as soon as it has been painted.
class CoveringDialog : public QDialog
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(0xc0, 0x20, 0x80));
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, &QDialog::accept);
        }
    }

private:
    bool m_painted = false;
};

class HoldingStep : public IManagerStep
{
public:
    ManagerSlot Slot() const override { return ManagerSlot::AddressBook; }
    bool Create(CResourceHandler &) override { return m_exists = true; }
    int Init(CResourceHandler &) override
    {
        CoveringDialog dialog;
        dialog.resize(640, 480);
        dialog.move(QGuiApplication::primaryScreen()->geometry().center() - dialog.rect().center());
        dialog.exec();
        // Back from the dialog, the thread is held as start-up holds it: no event is handled.
        const CSplashWnd *splash = CSplashWnd::Current();
        if (!splash)
            return 1;
        std::printf("holding %llu\n", static_cast<unsigned long long>(splash->winId()));
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    bool Exists(const CResourceHandler &) const override { return m_exists; }
    void Stop(CResourceHandler &) override {}
    void Destroy(CResourceHandler &) override { m_exists = false; }

private:
    bool m_exists = false;
};

int Hold(const QString &folder)
{
    vexa::platform::DataFolder::SetPath(folder);
    if (!vexa::ui::ShellPicture(140).save(folder + QStringLiteral("/splash-picture.png")))
        return 2;
    std::vector<std::unique_ptr<IManagerStep>> steps;
    steps.push_back(std::make_unique<HoldingStep>());
    vexa::ui::SplashScreen splash;
    StartupUi ui;
    ui.splash = &splash;
    StartupSequence sequence(std::move(steps), std::move(ui));
    const int code = sequence.Init(*CResourceHandler::GetInstance(), CResourceHandler::Standalone);
    sequence.HideSplash();
    sequence.CleanUp(*CResourceHandler::GetInstance());
    CResourceHandler::Release();
    return code;
}

int Grab(const QString &file, const QStringList &cover)
{
    if (cover.size() == 5) {
        QWidget window(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(QColor(0x20, 0xc0, 0x40)));
        window.setGeometry(cover[1].toInt(), cover[2].toInt(), cover[3].toInt(), cover[4].toInt());
        window.show();
        QDeadlineTimer deadline(30000);
        while (!window.windowHandle()->isExposed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        window.repaint();
        QGuiApplication::sync();
        window.hide();
        QGuiApplication::sync();
    }
    return QGuiApplication::primaryScreen()->grabWindow(0).save(file) ? 0 : 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QLatin1String("hold"))
        return Hold(arguments[1]);
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("grab"))
        return Grab(arguments[1], arguments.mid(2));
    std::fprintf(stderr, "usage: splashstart hold FOLDER | grab FILE [cover X Y WIDTH HEIGHT]\n");
    return 64;
}
