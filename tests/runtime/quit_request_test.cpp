/*
 * Checks that a quit request runs the exit steps first and then unwinds to whoever catches
 * QuitUnwind. The fixture's aTrail records the order of events. The exit steps run once however
 * often a quit is asked for, while the request itself stays pending and makes checkQuit throw.
 */
#include "runtime/quit_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/call_frames.h"
#include "tests/support/exit_steps_trail.h"

namespace ws {
namespace {

using QuitRequest = test::ExitStepsTrail;

void procedureThatQuits(std::vector<std::string>& aTrail) {
  CallFrame oFrame("GUARD", "guard.cpp", 1);
  aTrail.push_back("before quit");
  requestQuit();
}

TEST_F(QuitRequest, runsTheExitStepsAtOnceAndUnwindsEveryProcedure) {
  try {
    CallFrame oFrame("MAIN", "main.cpp", 1);
    procedureThatQuits(aTrail);
    aTrail.push_back("after quit");
  } catch (const QuitUnwind&) {
    aTrail.push_back("run sequence");
  }
  // The steps come before the catch block, so they run while MAIN and GUARD are still active.
  EXPECT_EQ(aTrail, (std::vector<std::string>{"before quit", "exit steps", "run sequence"}));
  EXPECT_TRUE(quitRequested());
  EXPECT_EQ(callDepth(), 0);
}

TEST_F(QuitRequest, exitStepsRunOncePerProcess) {
  EXPECT_THROW(requestQuit(), QuitUnwind);
  EXPECT_THROW(requestQuit(), QuitUnwind);
  EXPECT_FALSE(runExitStepsOnce());  // shutdown finds them done
  EXPECT_EQ(aTrail, std::vector<std::string>{"exit steps"});
}

TEST_F(QuitRequest, checkQuitStopsTheNextStepOnlyAfterAQuit) {
  EXPECT_NO_THROW(checkQuit());
  // Run directly, the steps are done but no quit is pending, so the later request unwinds without
  // running them again.
  EXPECT_TRUE(runExitStepsOnce());
  EXPECT_NO_THROW(checkQuit());  // a normal shutdown is no quit request
  EXPECT_THROW(requestQuit(), QuitUnwind);
  EXPECT_THROW(checkQuit(), QuitUnwind);
  EXPECT_EQ(aTrail, std::vector<std::string>{"exit steps"});
}

}  // namespace
}  // namespace ws
