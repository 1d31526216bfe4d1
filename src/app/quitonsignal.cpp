#include "quitonsignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
// Set by the handler itself, so that start-up, which runs before the event loop, sees the signal
// at once.
volatile std::sig_atomic_t g_quitRequested = 0;
QSocketNotifier *g_notifier = nullptr;
struct sigaction g_formerTerm = {};
struct sigaction g_formerInt = {};

void OnSignal(int)
{
    g_quitRequested = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1); // async-signal-safe
}

} // namespace

ScopedQuitOnSignals::ScopedQuitOnSignals()
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_installed = true;
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        // exit() ends the event loop without closing the windows: quit() would first offer
        // the main window its close, which asks the user whether to exit with SMS pending, and
        // a stop asked by the system has nobody to answer. What is pending stays queued.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_formerTerm);
    ::sigaction(SIGINT, &action, &g_formerInt);
}

ScopedQuitOnSignals::~ScopedQuitOnSignals()
{
    if (!m_installed)
        return;
    // The handlers go first: from then on no signal writes to the pipe closed below.
    ::sigaction(SIGTERM, &g_formerTerm, nullptr);
    ::sigaction(SIGINT, &g_formerInt, nullptr);
    delete g_notifier;
    g_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_quitRequested = 0;
}

bool QuitRequested()
{
    return g_quitRequested != 0;
}
