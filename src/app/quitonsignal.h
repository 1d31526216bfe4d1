#pragma once

// Ends the event loop on SIGTERM or SIGINT, so a stopped program still runs its shutdown sequence
// (threads joined, managers deleted) instead of dying mid-write.
void QuitOnTerminationSignals();
