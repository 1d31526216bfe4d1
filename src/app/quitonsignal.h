#pragma once

// Ends the event loop on SIGTERM or SIGINT, so a stopped program still runs its shutdown sequence
// (threads joined, managers deleted) instead of dying mid-write.
void QuitOnTerminationSignals();
// True once such a signal has been handled; checked before the event loop starts, since a
// signal handled during start-up ends no loop.
bool QuitRequested();
