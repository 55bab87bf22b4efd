#pragma once

class QDialog;
class QEventLoop;

namespace ws {

// Runs a dialog modally, the program's only way into a window message loop:
// LWRUNNING is true while it runs and gets its previous value back after.
// A failure captured in an event handler during the loop ends the loop and is
// rethrown here; a quit request (QuitUnwind) thrown from an event handler
// so unwinds through the loop. Once a quit has been requested it throws
// QuitUnwind without showing the dialog. Returns the dialog's result code.
int runModal(QDialog& dialog);

// Runs a local event loop that is no window message loop (a synchronous
// exchange waiting for its answer): LWRUNNING is left alone, and failures
// and quit requests from its event handlers end it and are rethrown here as
// in runModal. User input waits until it ends, so no window reacts to keys
// or clicks meanwhile. Returns the loop's exit code.
int runLocalLoop(QEventLoop& loop);

// Ends the innermost loop that runModal or runLocalLoop is running. The event
// guard calls it for a captured exception, which is rethrown from that loop
// into the event handler (guarded too) that started it, and so on outward
// until something catches it.
void endInnermostLoop() noexcept;

// Ends every loop that runModal or runLocalLoop is running (innermost first).
void endAllModalLoops() noexcept;

}  // namespace ws
