#pragma once

namespace ws {

// Process-wide state shared by start-up, the error handler and the UI layer.
// Each accessor returns the value as it was before the call; the form with an
// argument also replaces it.

// The exit code the process returns: 0 after a normal run, 1 after a fatal failure.
int ERRORLEVEL();
int ERRORLEVEL(int nNew);

// True while a window message loop (a modal dialog) runs.
bool LWRUNNING();
bool LWRUNNING(bool lNew);

// Set by the error handler for sharing and lock failures that continue with a default.
bool NETERR();
bool NETERR(bool lNew);

}  // namespace ws
