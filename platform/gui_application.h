#pragma once

#include <string>

namespace ws {

// The toolkit's application object, made before the first window and released
// at shutdown: the stand-in for the graphics library's start-up and shutdown.

// Called, instead of the toolkit's abort, when the toolkit cannot open its
// platform after all (a display that went away or refused the connection
// after displayProblem() found it); it must end the process.
using GuiStartFailure = void (*)();

// Makes the application object. Only the program name reaches the toolkit:
// command-line arguments change nothing in this program. Call it only after
// displayProblem() found a display. What the toolkit and the libraries under
// it print while it starts is held back: it reaches stderr when the start
// works, and is dropped when fnFailed is called instead.
void startGuiApplication(const std::string& cProgramName, GuiStartFailure fnFailed);

// Releases the application object made by startGuiApplication. Called from
// inside an event loop (a quit requested from an event handler), it waits
// until that loop has returned: finishGuiApplicationRelease then completes it.
void releaseGuiApplication();
void finishGuiApplicationRelease();

bool guiApplicationRunning();

}  // namespace ws
