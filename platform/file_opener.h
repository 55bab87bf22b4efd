#pragma once

#include <functional>
#include <string>

namespace ws {

// Opens a file in the desktop's default viewer for its type and returns at
// once, without waiting for the viewer. The path goes to the desktop as a
// file URL, never through a shell, so no character in it can run a command.
// False when the desktop could not start a viewer.
bool openInDefaultViewer(const std::string& cPath);

// Hands a file to the desktop's opener (xdg-open, started directly, never
// through a shell) and returns at once. Starting the opener is not opening
// the file: when the opener cannot start, or ends reporting that no program
// took the file, bNotOpened runs later on the GUI thread with its message.
void openWithDesktop(const std::string& cPath,
                     std::function<void(const std::string& cReason)> bNotOpened);

}  // namespace ws
