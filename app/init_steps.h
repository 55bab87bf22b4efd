#pragma once

namespace ws {

// The INIT steps, run by start-up in this order before MAIN.

// Reads the system icon size for the UI layer's images.
void IMGTXTIO_INIT();
// Records the start moment that the error report measures from.
void INITTIME();
// Makes the toolkit's application object, so that windows and message boxes
// work from the first query on. Where no display can be opened it says so in
// one line on stderr and requests a quit with exit code kNoDisplayExitCode.
void GDIPLUSSTART();
// CHECKEXEMUTEX, the instance guard, is declared in app/instance_guard.h.

inline constexpr int kNoDisplayExitCode = 2;

}  // namespace ws
