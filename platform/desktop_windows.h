#pragma once

#include <string>
#include <vector>

namespace ws {

// One top-level window of the desktop.
struct DesktopWindow {
  std::string cTitle;   // UTF-8, as the window names itself
  std::string cModule;  // the program file of the process that made it; empty when unknown
};

// The top-level windows of the X11 desktop that DISPLAY names: the window
// manager's client list when one runs, otherwise the root window's children.
// Empty where there is no such desktop (no DISPLAY, Wayland, offscreen).
std::vector<DesktopWindow> desktopWindows();

}  // namespace ws
