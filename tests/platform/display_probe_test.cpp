/*
 * Checks the one-line explanations given when no display can be opened. The first test passes
 * displayProblem a table of made-up environments, backed by plugin files and a listening socket in
 * a scratch folder, and looks for a piece of text in each answer. The second passes environments
 * to displayConnectionProblem, which words the failure of a connection that was lost later, and
 * compares the whole line.
 */
#include "platform/display_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

// A Unix socket that accepts connections, standing in for a compositor.
class ListeningSocket {
 public:
  // The kernel completes connections to a listening socket up to its backlog, so a probe can
  // connect although nothing here calls accept.
  explicit ListeningSocket(const std::string& cPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short, so the path stays terminated; a
    // longer one would be cut.
    std::strncpy(address.sun_path, cPath.c_str(), sizeof address.sun_path - 1);
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(fd, 4);
  }
  ~ListeningSocket() { close(fd); }

 private:
  int fd;
};

TEST(DisplayProbe, decidesFromPlatformChoiceAndDisplayAddresses) {
  test::ScratchFolder scratch;
  const std::string cHere = scratch.path().string();
  // The last plugin folder of the real environment is where the cases that expect "offscreen" to
  // be found look for it.
  const std::string cQtPlugins = DisplayEnvironment::current().aPluginDirs.back();
  // A plugin folder that also offers the Wayland plugin.
  std::ofstream(scratch.path() / "libqwayland-generic.so").put('\n');
  // Both plugin files hold a mere line break, yet the cases using cHere count them as installed,
  // so these files need not be loadable.
  std::ofstream(scratch.path() / "libqxcb.so").put('\n');
  // It must outlive the loop over the cases: "wayland-7" answers, while nothing ever listens at
  // "wayland-8".
  ListeningSocket compositor(cHere + "/wayland-7");

  struct Case {
    std::string_view cName;
    // Filled by position below: platform choice, DISPLAY, WAYLAND_DISPLAY, session type, desktop,
    // runtime folder, plugin folders.
    DisplayEnvironment env;
    std::string cProblem;  // empty: a display can be opened
  };
  // A platform choice may list several names: in "nosuch;offscreen:fontengine=freetype" the second
  // is found, its options after the colon aside, so there is no problem. A bare Wayland name is
  // joined to the runtime folder, giving cHere + "/wayland-8", while an absolute path works with
  // no runtime folder. The GNOME case reports only DISPLAY although "wayland-7" would answer.
  const Case cases[] = {
      {"offscreen needs no display", {"offscreen", "", "", "", "", "", {cQtPlugins}}, ""},
      {"no platform chosen and no DISPLAY",
       {"", "", "", "", "", "", {cQtPlugins}},
       "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"X11 with no server at DISPLAY",
       {"xcb", ":4242", "", "", "", "", {cQtPlugins}},
       "no X server answers at DISPLAY :4242"},
      {"unknown platform",
       {"nosuch", "", "", "", "", "", {cQtPlugins}},
       "the Qt platform plugin \"nosuch\" is not installed"},
      {"fallback after an unknown platform",
       {"nosuch;offscreen:fontengine=freetype", "", "", "", "", "", {cQtPlugins}},
       ""},
      {"plugin folder without the plugin",
       {"offscreen", "", "", "", "", "", {cHere}},
       "\"offscreen\" is not installed"},
      {"Wayland socket that answers", {"wayland", "", "wayland-7", "", "", cHere, {cHere}}, ""},
      {"Wayland by absolute socket path",
       {"wayland", "", cHere + "/wayland-7", "", "", "", {cHere}},
       ""},
      {"Wayland socket nobody listens on",
       {"wayland", "", "wayland-8", "", "", cHere, {cHere}},
       "no Wayland compositor answers at " + cHere + "/wayland-8"},
      {"Wayland session tries Wayland, then X11",
       {"", "", "wayland-8", "wayland", "KDE:", cHere, {cHere}},
       "no Wayland compositor answers at " + cHere + "/wayland-8; DISPLAY is not set"},
      {"Wayland session with no display named at all",
       {"", "", "", "wayland", "KDE:", cHere, {cHere}},
       "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"GNOME Wayland session tries only X11",
       {"", "", "wayland-7", "wayland", "GNOME:gnome", cHere, {cHere}},
       "cannot open a display: DISPLAY is not set"},
  };
  for (const Case& c : cases) {
    const auto cProblem = displayProblem(c.env);
    if (c.cProblem.empty()) {
      EXPECT_FALSE(cProblem.has_value()) << c.cName << ": " << cProblem.value_or("");
    } else {
      // An assertion rather than an expectation, because the lines below dereference the answer.
      ASSERT_TRUE(cProblem.has_value()) << c.cName;
      EXPECT_NE(cProblem->find(c.cProblem), std::string::npos) << c.cName << ": " << *cProblem;
      EXPECT_EQ(cProblem->find('\n'), std::string::npos) << "one line";
      // Running without a display leaves the windows unseen and the program
      // waiting for ever, so the line must not suggest it.
      EXPECT_EQ(cProblem->find("QT_QPA_PLATFORM="), std::string::npos)
          << c.cName << ": " << *cProblem;
    }
  }
}

TEST(DisplayProbe, connectionLostAfterTheProbe_namesEachPlatformThatDidNotAnswer) {
  // The plugin folder lists are empty and no line complains of a missing plugin. With no platform
  // chosen, each address that is set gets its own clause, Wayland first; a chosen platform such as
  // "eglfs" is named instead.
  const std::pair<DisplayEnvironment, std::string> aCases[] = {
      {{"", ":7", "", "", "", "", {}}, "cannot open a display: no X server answers at DISPLAY :7"},
      {{"", ":7", "wayland-3", "", "KDE:", "/run/user/5", {}},
       "cannot open a display: no Wayland compositor answers at /run/user/5/wayland-3; "
       "no X server answers at DISPLAY :7"},
      {{"eglfs", "", "", "", "", "", {}},
       "cannot open a display: the Qt platform \"eglfs\" cannot be started"},
  };
  for (const auto& [env, cLine] : aCases)
    EXPECT_EQ(displayConnectionProblem(env), cLine);
}

}  // namespace
}  // namespace ws
