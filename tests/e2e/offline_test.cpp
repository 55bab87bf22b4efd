#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

// The shipped wscheck with no network at all: a network namespace of its own
// (nothing but a loopback that is down) and a virtual X display, its message
// boxes answered with real key presses (tests/e2e/offline_session.sh).

namespace ws {
namespace {

namespace fs = std::filesystem;

bool canMakeANetworkNamespace(const fs::path& cwd) {
  const test::ChildResult probe = test::runChild("/usr/bin/unshare", {"-n", "true"}, {}, cwd);
  return probe.nExitCode == 0;
}

TEST(Offline, underXvfbWithNoNetwork_eachQueryShowsTheProbeMessage_andWscheckEndsWithZero) {
  const test::ScratchFolder work;
  for (const char* cTool : {"/usr/bin/unshare", "/usr/bin/xvfb-run", "/usr/bin/xdotool"})
    if (!fs::exists(cTool)) GTEST_SKIP() << cTool << " is missing: run scripts/install-deps";
  if (!canMakeANetworkNamespace(work.path()))
    GTEST_SKIP() << "cannot make a network namespace here (needs root or user namespaces)";

  const test::ChildResult run =
      test::runChild("/usr/bin/unshare",
                     {"-n", "--", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "bash",
                      WSCHECK_SOURCE_DIR "/tests/e2e/offline_session.sh", WSCHECK_PROGRAM},
                     {{"QT_QPA_PLATFORM", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
                     work.path(), std::chrono::seconds(120));

  ASSERT_FALSE(run.lTimedOut) << run.cOut << run.cErr;
  // One box per query, under the message boxes' default caption, and no browser.
  EXPECT_EQ(run.outLines(),
            (std::vector<std::string>{"window Information", "window Information", "exit 0"}))
      << run.cErr;
  EXPECT_EQ(run.nExitCode, 0) << run.cErr;
}

}  // namespace
}  // namespace ws
