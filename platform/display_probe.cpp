/*
 * Finds out whether the GUI toolkit can reach a display by trying what its platforms depend on:
 * the plugin file on disk, then a connection to the X server or to the compositor's socket. A
 * snapshot of the environment yields an ordered list of candidates; displayProblem() stops at the
 * first one without a problem and otherwise joins the reasons. displayConnectionProblem() walks
 * the same list but tries nothing. Both take their sentences from the same helpers, so the same
 * cause reads the same in either.
 */
#include "platform/display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QLibraryInfo>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/held_stderr.h"

namespace ws {

namespace {

const std::string kNoDisplay = "cannot open a display: ";

// An unset variable and an empty one both come out as an empty string, so the code below treats
// them alike.
std::string environmentText(const char* cName) {
  const char* cValue = std::getenv(cName);
  return cValue ? cValue : "";
}

// Empty parts between separators are kept, but a separator at the end adds none: "a;;b;" gives
// "a", "" and "b". An empty text gives no parts.
std::vector<std::string> splitOn(std::string_view cText, char cSeparator) {
  std::vector<std::string> aParts;
  while (!cText.empty()) {
    const auto nAt = cText.find(cSeparator);
    aParts.emplace_back(cText.substr(0, nAt));
    if (nAt == std::string_view::npos) break;
    cText.remove_prefix(nAt + 1);
  }
  return aParts;
}

// The platforms the toolkit would try, in order (its own choice when
// QT_QPA_PLATFORM is not set: Wayland first in a Wayland session outside
// GNOME, X11 otherwise).
std::vector<std::string> candidatePlatforms(const DisplayEnvironment& env) {
  if (!env.cPlatform.empty()) return splitOn(env.cPlatform, ';');
  const bool lWaylandSession = !env.cWaylandDisplay.empty() || env.cSessionType == "wayland";
  const bool lGnome = env.cDesktop.find("gnome") != std::string::npos ||
                      env.cDesktop.find("GNOME") != std::string::npos;
  if (lWaylandSession && !lGnome) return {"wayland", "xcb"};
  return {"xcb"};
}

// "xcb" gives libqxcb.so; only the plain "wayland" has a file name that does not follow this
// pattern.
std::string pluginFileName(std::string_view cPlatform) {
  if (cPlatform == "wayland") return "libqwayland-generic.so";
  return "libq" + std::string(cPlatform) + ".so";
}

bool pluginInstalled(const DisplayEnvironment& env, std::string_view cPlatform) {
  // With an error_code exists() does not throw for a folder that cannot be examined; the folder
  // just counts as not holding the plugin.
  std::error_code ignored;
  for (const std::string& cDir : env.aPluginDirs)
    if (std::filesystem::exists(std::filesystem::path(cDir) / pluginFileName(cPlatform), ignored))
      return true;
  return false;
}

std::string x11Unanswered(const DisplayEnvironment& env) {
  return "no X server answers at DISPLAY " + env.cDisplay;
}

std::optional<std::string> x11Problem(const DisplayEnvironment& env) {
  if (env.cDisplay.empty()) return "DISPLAY is not set";
  // The connection library prints a refusing server's reason itself; the
  // program's one line says it.
  const HeldStderr held;
  // The connection is only a trial. A failed one is an object too, so it is disconnected on both
  // outcomes, after its error state has been read.
  xcb_connection_t* pConnection = xcb_connect(env.cDisplay.c_str(), nullptr);
  const bool lFailed = xcb_connection_has_error(pConnection) != 0;
  xcb_disconnect(pConnection);
  if (lFailed) return x11Unanswered(env);
  return std::nullopt;
}

bool unixSocketAnswers(const std::string& cPath) {
  sockaddr_un address{};
  // sun_path is a fixed array that must also hold the terminating zero. A path as long as the
  // array is refused here, because the memcpy below copies size() + 1 bytes.
  if (cPath.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, cPath.c_str(), cPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Connecting is the test, not the existence of the file: a compositor that has ended can leave
  // its socket file behind.
  const bool lAnswers =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return lAnswers;
}

// The compositor's socket: WAYLAND_DISPLAY (wayland-0 by default) in the
// runtime folder unless it is a path; nothing without a runtime folder.
std::optional<std::string> waylandSocket(const DisplayEnvironment& env) {
  // The default also keeps cName from being empty, which front() requires.
  const std::string cName = env.cWaylandDisplay.empty() ? "wayland-0" : env.cWaylandDisplay;
  if (cName.front() == '/') return cName;
  if (env.cRuntimeDir.empty()) return std::nullopt;
  return env.cRuntimeDir + "/" + cName;
}

std::string waylandUnanswered(const std::string& cSocket) {
  return "no Wayland compositor answers at " + cSocket;
}

std::optional<std::string> waylandProblem(const DisplayEnvironment& env) {
  const auto cSocket = waylandSocket(env);
  if (!cSocket) return "XDG_RUNTIME_DIR is not set for Wayland";
  if (!unixSocketAnswers(*cSocket)) return waylandUnanswered(*cSocket);
  return std::nullopt;
}

// Without a colon find() gives npos, and substr() then keeps the whole name.
std::string platformOf(const std::string& cCandidate) {
  // "xcb:option=value" names the platform before the colon.
  return cCandidate.substr(0, cCandidate.find(':'));
}

std::optional<std::string> platformProblem(const DisplayEnvironment& env,
                                           const std::string& cCandidate) {
  const std::string cPlatform = platformOf(cCandidate);
  // The plugin comes first: without it the toolkit cannot use the platform even if its server
  // answers.
  if (!pluginInstalled(env, cPlatform))
    return "the Qt platform plugin \"" + cPlatform + "\" is not installed";
  if (cPlatform == "xcb") return x11Problem(env);
  // The prefix also takes in variants such as "wayland-egl", which need the same compositor
  // socket.
  if (cPlatform.starts_with("wayland")) return waylandProblem(env);
  // For other platforms, such as offscreen, no server is looked for: the installed plugin is
  // enough.
  return std::nullopt;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::current() {
  DisplayEnvironment env;
  env.cPlatform = environmentText("QT_QPA_PLATFORM");
  env.cDisplay = environmentText("DISPLAY");
  env.cWaylandDisplay = environmentText("WAYLAND_DISPLAY");
  env.cSessionType = environmentText("XDG_SESSION_TYPE");
  // Joined into one text, so that a single search finds the desktop's name in either variable.
  env.cDesktop =
      environmentText("XDG_CURRENT_DESKTOP") + ":" + environmentText("XDG_SESSION_DESKTOP");
  env.cRuntimeDir = environmentText("XDG_RUNTIME_DIR");
  for (const char* cVariable : {"QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"}) {
    // QT_QPA_PLATFORM_PLUGIN_PATH names the folders of the platform plugins themselves, while
    // QT_PLUGIN_PATH names plugin roots: "/opt/p" there becomes "/opt/p/platforms".
    const bool lPlatformsDir = std::string_view(cVariable) == "QT_QPA_PLATFORM_PLUGIN_PATH";
    for (const std::string& cDir : splitOn(environmentText(cVariable), ':'))
      env.aPluginDirs.push_back(lPlatformsDir ? cDir : cDir + "/platforms");
  }
  env.aPluginDirs.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() +
                            "/platforms");
  return env;
}

std::optional<std::string> displayProblem(const DisplayEnvironment& env) {
  std::string cProblems;
  for (const std::string& cCandidate : candidatePlatforms(env)) {
    const auto cProblem = platformProblem(env, cCandidate);
    // One usable platform is enough, so the reasons gathered from earlier candidates are dropped.
    if (!cProblem) return std::nullopt;
    cProblems += (cProblems.empty() ? "" : "; ") + *cProblem;
  }
  // With the toolkit left to choose and no display named at all, that is
  // what is missing, whichever platforms it would have tried.
  if (env.cPlatform.empty() && env.cDisplay.empty() && env.cWaylandDisplay.empty())
    cProblems = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return kNoDisplay + cProblems;
}

std::string displayConnectionProblem(const DisplayEnvironment& env) {
  std::string cProblems;
  for (const std::string& cCandidate : candidatePlatforms(env)) {
    const std::string cPlatform = platformOf(cCandidate);
    // This general wording stays for platforms without a display address, and for Wayland when no
    // runtime folder is set and so no socket can be named.
    std::string cProblem = "the Qt platform \"" + cPlatform + "\" cannot be started";
    if (cPlatform == "xcb") cProblem = x11Unanswered(env);
    if (cPlatform.starts_with("wayland"))
      if (const auto cSocket = waylandSocket(env)) cProblem = waylandUnanswered(*cSocket);
    cProblems += (cProblems.empty() ? "" : "; ") + cProblem;
  }
  return kNoDisplay + cProblems;
}

}  // namespace ws
