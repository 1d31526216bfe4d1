#pragma once

#include "managerstep.h"
#include "platform/progress.h"
#include "platform/splash.h"
#include "platform/waitnotice.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// What start-up and shutdown show the user. The program gives windows; tests give recorders;
// anything left empty shows nothing (and an empty login refuses, as a cancelled one does).
struct StartupUi
{
    vexa::platform::ISplash *splash = nullptr;
    std::function<std::unique_ptr<vexa::platform::IProgress>()> makeProgress;
    // Asks for the access password; true once the right one was given, false when cancelled.
    std::function<bool()> login;
    // True once the program has been asked to end (SIGTERM): start-up stops before the next
    // manager instead of starting every one first.
    std::function<bool()> stopRequested;
    // The notice a start shows while it waits for something it needs (the database, a lock
    // another session holds); empty, or one that gives none: the wait is told on standard error
    // and in the log only.
    std::function<std::unique_ptr<vexa::platform::IWaitNotice>()> makeWaitNotice;
    // Asks whether to take over from another PC named by a lock file on a network share (true:
    // take over); none where there is no screen to ask on.
    std::function<bool(const QString &question)> takeOver;
};

// The resource handler's start-up and shutdown: creates every manager in order, stopping at the
// first failure, and later stops and destroys whatever was created.
class StartupSequence
{
public:
    static constexpr int LoginCancelled = 1;
    static constexpr int Stopped = -1; // the program was asked to end during start-up

    StartupSequence(std::vector<std::unique_ptr<IManagerStep>> steps, StartupUi ui);

    // 0 when every manager started, else the first creation or initialisation code, or Stopped
    // (also when a manager failed because the stop ended a wait of its start).
    // A manager that failed its initialisation stays in the handler for CleanUp. The splash
    // shown at the start stays up either way: a program window is on screen until the main
    // window shows, and a failed start-up keeps it until the program ends.
    int Init(CResourceHandler &handler, int mode);
    // Takes the splash down: the main window is on screen (or the program lives in the tray).
    void HideSplash();
    void CleanUp(CResourceHandler &handler);

private:
    IManagerStep *StepFor(ManagerSlot slot) const;
    int Start(CResourceHandler &handler, ManagerSlot slot);

    std::vector<std::unique_ptr<IManagerStep>> m_steps;
    StartupUi m_ui;
};

class IModemDetector;
// How the GSM terminal manager finds the modems at start-up; empty: the program's own way.
using ModemDetectorFactory = std::function<std::shared_ptr<IModemDetector>()>;

// Every manager built so far, in slot order. A new engine adds its step here. Tests of the
// program give their own modem detection, so they never probe the machine's serial ports.
std::vector<std::unique_ptr<IManagerStep>> StandardManagerSteps(ModemDetectorFactory detector = {});
