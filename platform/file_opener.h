#pragma once

#include <string>

namespace ws {

// Opens a file in the desktop's default viewer for its type and returns at
// once, without waiting for the viewer. The path goes to the desktop as a
// file URL, never through a shell, so no character in it can run a command.
// False when the desktop could not start a viewer.
bool openInDefaultViewer(const std::string& cPath);

}  // namespace ws
