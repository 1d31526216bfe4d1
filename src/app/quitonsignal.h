#pragma once

// For its life, ends the event loop on SIGTERM or SIGINT, so a stopped program still runs its
// shutdown sequence (threads joined, managers deleted) instead of dying mid-write. Its end gives
// the signals back their former handling and forgets a request seen. One at a time: a second
// one while the first lives changes nothing.
class ScopedQuitOnSignals
{
public:
    ScopedQuitOnSignals();
    ~ScopedQuitOnSignals();
    ScopedQuitOnSignals(const ScopedQuitOnSignals &) = delete;
    ScopedQuitOnSignals &operator=(const ScopedQuitOnSignals &) = delete;

private:
    bool m_installed = false;
};

// True once such a signal has arrived, also before any event loop runs: start-up checks it
// between managers, and a signal during start-up ends no loop.
bool QuitRequested();
