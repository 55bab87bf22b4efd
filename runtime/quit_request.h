#pragma once

#include <functional>

namespace ws {

// Thrown by a quit request. It unwinds every running procedure back to the
// run sequence, which goes on with shutdown. It derives from nothing, so a
// `catch (const std::exception&)` never stops it; code that catches `...`
// must rethrow it (Qt event handlers run through guardEvent, which does).
class QuitUnwind {};

// The run sequence hands over its EXIT steps once, at start-up.
void setExitSteps(std::function<void()> fnExitSteps);
// Runs the EXIT steps unless they have already run; true when they ran now.
bool runExitStepsOnce();
bool exitStepsDone() noexcept;

// The quit request: runs the EXIT steps if they have not run yet, sets the
// quit flag and throws QuitUnwind. The error handler sets ERRORLEVEL before
// it asks; the instance guard leaves it at 0.
[[noreturn]] void requestQuit();
bool quitRequested() noexcept;
// Throws QuitUnwind when a quit has been requested: a procedure calls it
// before a step that must not run once the process is shutting down.
void checkQuit();

// Start-up begins with the quit flag clear and the EXIT steps not run.
void clearQuitState() noexcept;

}  // namespace ws
