#pragma once

#include "startupsequence.h"

#include <QLockFile>
#include <QStringList>
#include <memory>

// The program: one copy per data folder, the managers' start-up and shutdown around the run.
class CVexaApp
{
public:
    explicit CVexaApp(const QStringList &arguments);
    ~CVexaApp();

    // Gives the sequence's steps and windows; the program uses the standard ones. Call before
    // InitInstance.
    void SetManagerSteps(std::vector<std::unique_ptr<IManagerStep>> steps)
    {
        m_steps = std::move(steps);
    }
    void SetStartupUi(StartupUi ui) { m_ui = std::move(ui); }

    // false: the program ends (the reason has been shown). ExitInstance must still run.
    bool InitInstance();
    // Runs the shutdown sequence exactly once, however often it is called.
    void ExitInstance();

    // From --mode standalone|agent|server (default standalone); 0 for anything else.
    static int ModeFromArguments(const QStringList &arguments);

private:
    QStringList m_arguments;
    std::vector<std::unique_ptr<IManagerStep>> m_steps;
    StartupUi m_ui;
    std::unique_ptr<StartupSequence> m_sequence;
    std::unique_ptr<QLockFile> m_instanceLock;
    bool m_exited = false;
};
