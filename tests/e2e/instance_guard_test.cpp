#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/background_program.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

// The instance guard against wshold, the tool that holds it: the program
// copied under the name wscheck (instance id WSCHECK), with its settings
// beside it, in a runtime folder of the test's own. No service listens, so a
// run that gets past the guard shows the two failed queries and ends with 0.

namespace ws {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSteps = {
    "step crash filter",  "step runtime defaults", "step static state",  "step ERRORSYS",
    "step IMGTXTIO_INIT", "step INITTIME",         "step GDIPLUSSTART",  "step CHECKEXEMUTEX",
    "step EXIT_TWINDOW",  "step EXITIMAGE",        "step PDMENU_EXIT",   "step GDIPLUSEND",
    "step EXIT_DOSTOKTL", "step CHMEXIT",          "step CLOSEEXEMUTEX", "step EXITTREEITEM",
    "step release"};

class InstanceGuard : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(WSCHECK_E2E_PROGRAM, program);
    fs::copy_file(fs::path(WSCHECK_E2E_PROGRAM).parent_path() / "wscheck.ini",
                  programs.path() / "wscheck.ini");
  }

  test::ChildResult runWscheck() {
    return test::runChild(program, {},
                          {{"QT_QPA_PLATFORM", "offscreen"},
                           {"XDG_RUNTIME_DIR", runtime.path().string()},
                           {"SSL_CERT_FILE", std::nullopt}},
                          work.path());
  }
  static bool ranMain(const test::ChildResult& run) {
    const std::vector<std::string> aLines = run.outLines();
    return std::find(aLines.begin(), aLines.end(), "step MAIN") != aLines.end();
  }

  test::ScratchFolder runtime;
  test::ScratchFolder programs;
  test::ScratchFolder work;
  const fs::path program = programs.path() / "wscheck";
  // wshold takes the test's own environment.
  const test::ScopedEnvironment runtimeFolder{"XDG_RUNTIME_DIR", runtime.path().string()};
};

TEST_F(InstanceGuard, neverHeld_runsMain_held_endsAfterTheCheckWithZero_killed_runsMainAgain) {
  const test::ChildResult free = runWscheck();
  ASSERT_FALSE(free.lTimedOut) << free.cOut;
  EXPECT_EQ(free.nExitCode, 0) << free.cErr;
  EXPECT_TRUE(ranMain(free)) << free.cOut;

  test::BackgroundProgram holder(WSHOLD_PROGRAM, {"WSCHECK"});
  ASSERT_EQ(holder.nextLine(), "holding WSCHECK");
  const test::ChildResult held = runWscheck();
  ASSERT_FALSE(held.lTimedOut) << held.cOut;
  EXPECT_EQ(held.nExitCode, 0) << held.cErr;
  EXPECT_EQ(held.outLines(), kSteps) << "no window, no query: the EXIT steps once";

  // However the holder ends, the guard ends with it.
  const int nStatus = holder.killAndWait(SIGKILL);
  ASSERT_TRUE(WIFSIGNALED(nStatus));
  const test::ChildResult after = runWscheck();
  ASSERT_FALSE(after.lTimedOut) << after.cOut;
  EXPECT_EQ(after.nExitCode, 0) << after.cErr;
  EXPECT_TRUE(ranMain(after)) << after.cOut;
}

TEST_F(InstanceGuard, wsholdKeepsTheGuardToItself_andEndsCleanlyWhenAskedTo) {
  test::BackgroundProgram holder(WSHOLD_PROGRAM, {"WSCHECK"});
  ASSERT_EQ(holder.nextLine(), "holding WSCHECK");

  const test::ChildResult second = test::runChild(WSHOLD_PROGRAM, {"WSCHECK"}, {}, work.path());
  EXPECT_EQ(second.nExitCode, 1);
  EXPECT_EQ(second.cErr, "wshold: WSCHECK is already held by another process\n");
  // A name that cannot be a guard's is refused with the reason.
  const test::ChildResult wrongName =
      test::runChild(WSHOLD_PROGRAM, {"NAME/WITH/SLASHES"}, {}, work.path());
  EXPECT_EQ(wrongName.nExitCode, 1);
  EXPECT_NE(wrongName.cErr.find("cannot hold NAME/WITH/SLASHES"), std::string::npos)
      << wrongName.cErr;

  const int nStatus = holder.killAndWait(SIGTERM);
  ASSERT_TRUE(WIFEXITED(nStatus));
  EXPECT_EQ(WEXITSTATUS(nStatus), 0);
  EXPECT_TRUE(ranMain(runWscheck()));
}

}  // namespace
}  // namespace ws
