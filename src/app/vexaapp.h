#pragma once

#include "programlocks.h"
#include "startupsequence.h"
#include "ui/shell/mainframe.h"
#include "ui/shell/splashwnd.h"

#include <QStringList>
#include <memory>

namespace vexa::ui {
class ITray;
}

// The program: one copy per data folder and per main database, the managers' start-up, the main
// window, and the shutdown once the window has gone.
class CVexaApp
{
public:
    explicit CVexaApp(const QStringList &arguments);
    ~CVexaApp();

    // Parts a test replaces before InitInstance; the program uses the standard ones.
    void SetManagerSteps(std::vector<std::unique_ptr<IManagerStep>> steps);
    void SetStartupUi(StartupUi ui);
    void SetTray(vexa::ui::ITray *tray);
    void SetMainSheetPages(MainSheetPages pages);
    void SetFrameQueries(FrameQueries queries);

    // false: the program ends (the reason has been shown). ExitInstance must still run.
    bool InitInstance();
    // Closes the main window's remains and runs the shutdown sequence exactly once, however
    // often it is called.
    void ExitInstance();

    CMainFrame *MainFrame() const { return m_frame.get(); }

    // From --mode standalone|agent|server (default standalone); 0 for anything else.
    static int ModeFromArguments(const QStringList &arguments);

private:
    bool StartMessageLoopWindow(int mode);

    QStringList m_arguments;
    std::vector<std::unique_ptr<IManagerStep>> m_steps;
    vexa::ui::SplashScreen m_splash;
    StartupUi m_ui;
    std::unique_ptr<vexa::ui::ITray> m_ownTray;
    vexa::ui::ITray *m_tray = nullptr;
    MainSheetPages m_pages;
    FrameQueries m_queries;
    std::unique_ptr<StartupSequence> m_sequence;
    std::unique_ptr<StartWait> m_wait; // what a start that waits shows, and what ends the wait
    ProgramLocks m_locks;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_exited = false;
    bool m_firstStart = false; // this start wrote the data folder's default settings
};
