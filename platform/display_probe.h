#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ws {

// What decides where the toolkit would draw: its platform choice and the
// display addresses from the environment, and the folders holding its
// platform plugins.
struct DisplayEnvironment {
  std::string cPlatform;        // QT_QPA_PLATFORM
  std::string cDisplay;         // DISPLAY
  std::string cWaylandDisplay;  // WAYLAND_DISPLAY
  std::string cSessionType;     // XDG_SESSION_TYPE
  std::string cDesktop;         // XDG_CURRENT_DESKTOP and XDG_SESSION_DESKTOP
  std::string cRuntimeDir;      // XDG_RUNTIME_DIR
  std::vector<std::string> aPluginDirs;

  static DisplayEnvironment current();
};

// Why the toolkit could not open any of its candidate platforms here, as one
// line; nothing when one of them can be opened. Decided without starting the
// toolkit, which would end the process on failure.
// It names what is missing or does not answer, and gives no advice: a
// program run without a display has no way to show its windows.
std::optional<std::string> displayProblem(const DisplayEnvironment& env);

// The same kind of line for a toolkit that could not open its platform
// after displayProblem() had found one (a display that went away or refused
// the connection in between): each candidate platform that did not answer.
std::string displayConnectionProblem(const DisplayEnvironment& env);

}  // namespace ws
