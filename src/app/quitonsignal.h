#pragma once

// Ends the event loop on SIGTERM or SIGINT, so a stopped program still runs its shutdown sequence
// (threads joined, managers deleted) instead of dying mid-write.
void QuitOnTerminationSignals();
// True once such a signal has arrived, also before any event loop runs: start-up checks it
// between managers, and a signal during start-up ends no loop.
bool QuitRequested();
