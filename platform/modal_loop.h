#pragma once

class QDialog;

namespace ws {

// Runs a dialog modally, the program's only way into a window message loop:
// LWRUNNING is true while it runs and gets its previous value back after.
// A failure captured in an event handler during the loop ends the loop and is
// rethrown here; a quit request (QuitUnwind) thrown from an event handler
// so unwinds through the loop. Once a quit has been requested it throws
// QuitUnwind without showing the dialog. Returns the dialog's result code.
int runModal(QDialog& dialog);

// Ends every modal loop that runModal is running (innermost first).
void endAllModalLoops() noexcept;

}  // namespace ws
