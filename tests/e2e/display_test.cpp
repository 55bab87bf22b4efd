#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/fake_x_server.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

// The shipped wscheck where no display can be opened: one line on stderr
// naming what is missing or does not answer, exit code 2, no signal, and no
// advice to run without a display (its windows could then be neither seen
// nor closed). None of these runs gets as far as the instance check.

namespace ws {
namespace {

using Answer = test::FakeXServer::Answer;

test::ChildResult runWithDisplay(
    const std::map<std::string, std::optional<std::string>>& aDisplay) {
  std::map<std::string, std::optional<std::string>> aEnv = {{"QT_QPA_PLATFORM", std::nullopt},
                                                            {"DISPLAY", std::nullopt},
                                                            {"WAYLAND_DISPLAY", std::nullopt},
                                                            {"XDG_SESSION_TYPE", std::nullopt}};
  for (const auto& [cName, cValue] : aDisplay)
    aEnv[cName] = cValue;
  const test::ScratchFolder work;
  return test::runChild(WSCHECK_PROGRAM, {}, aEnv, work.path(), std::chrono::seconds(60));
}

void expectOneLine(const test::ChildResult& run, const std::string& cLine, const char* cCase) {
  EXPECT_FALSE(run.lTimedOut) << cCase;
  EXPECT_EQ(run.nSignal, 0) << cCase << ": " << run.cErr;
  EXPECT_EQ(run.nExitCode, 2) << cCase << ": " << run.cErr;
  EXPECT_EQ(run.cErr, "wscheck: cannot open a display: " + cLine + "\n") << cCase;
  EXPECT_EQ(run.cOut, "") << cCase;
}

TEST(NoDisplay, eachWayOfHavingNone_givesOneLineAndExitCodeTwo) {
  expectOneLine(runWithDisplay({}), "neither DISPLAY nor WAYLAND_DISPLAY is set", "nothing set");
  expectOneLine(runWithDisplay({{"DISPLAY", ":4242"}}), "no X server answers at DISPLAY :4242",
                "nobody at DISPLAY");
  const test::FakeXServer refusing({Answer::Refuse});
  expectOneLine(runWithDisplay({{"DISPLAY", refusing.display()}}),
                "no X server answers at DISPLAY " + refusing.display(), "server refuses");
  EXPECT_EQ(refusing.connections(), 1);
  expectOneLine(runWithDisplay({{"QT_QPA_PLATFORM", "nosuch"}}),
                "the Qt platform plugin \"nosuch\" is not installed", "unknown platform");
}

TEST(NoDisplay, xServerThatFailsTheToolkitsConnectionAfterTheCheck_givesTheSameLine) {
  // The check's connection is accepted, the toolkit's own refused: the X
  // server went away or filled up in between.
  const test::FakeXServer flaky({Answer::Accept, Answer::Refuse});
  const test::ChildResult run = runWithDisplay({{"DISPLAY", flaky.display()}});
  expectOneLine(run, "no X server answers at DISPLAY " + flaky.display(), "refused after check");
  EXPECT_GE(flaky.connections(), 2) << "the toolkit tried after the check";
}

}  // namespace
}  // namespace ws
