#pragma once

#include <string>

namespace ws {

// The toolkit's application object, made before the first window and released
// at shutdown: the stand-in for the graphics library's start-up and shutdown.

// Makes the application object. Only the program name reaches the toolkit:
// command-line arguments change nothing in this program. Call it only after
// displayProblem() found a display, since the toolkit ends the process when
// it cannot open one.
void startGuiApplication(const std::string& cProgramName);

// Releases the application object made by startGuiApplication. Called from
// inside an event loop (a quit requested from an event handler), it waits
// until that loop has returned: finishGuiApplicationRelease then completes it.
void releaseGuiApplication();
void finishGuiApplicationRelease();

bool guiApplicationRunning();

}  // namespace ws
