/*
 * Checks, from tables of inputs, how the command line is split into MAIN's arguments and runtime
 * switches, and how a program path is reduced to an instance id.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/instance_guard.h"

namespace ws {
namespace {

TEST(CommandLine, runtimeSwitchesAreKeptFromMainAndOnlyBatchCounts) {
  struct Case {
    std::vector<const char*> aArgv;
    std::vector<std::string> aMainArgs;
    bool lBatch;
  };
  // Words starting with two slashes are dropped, even a bare "//", while "/c" stays. Batch needs
  // the whole word in either case: "//batch" counts, "//BATCHES" does not.
  const Case cases[] = {
      {{"wscheck"}, {}, false},
      {{"wscheck", "a", "-b", "/c"}, {"a", "-b", "/c"}, false},
      {{"wscheck", "//BATCH"}, {}, true},
      {{"wscheck", "x", "//batch", "y"}, {"x", "y"}, true},
      {{"wscheck", "//INFO", "//BATCHES", "//"}, {}, false},
  };
  for (const Case& c : cases) {
    const CommandLine commandLine =
        splitCommandLine(static_cast<int>(c.aArgv.size()), c.aArgv.data());
    EXPECT_EQ(commandLine.aMainArgs, c.aMainArgs) << c.aArgv.size();
    EXPECT_EQ(commandLine.lBatch, c.lBatch) << c.aArgv.size();
  }
}

TEST(InstanceGuard, instanceIdIsTheBareUpperCaseProgramName) {
  struct Case {
    std::string_view cPath;
    std::string_view cId;
  };
  // Just the last extension goes, so my.tool.bin gives MY.TOOL; for .hidden that leaves nothing.
  // Outer spaces are trimmed, inner ones kept.
  const Case cases[] = {
      {"/opt/apps/Query.exe", "QUERY"},
      {"/usr/bin/wscheck", "WSCHECK"},
      {"wscheck", "WSCHECK"},
      {"/tmp/my.tool.bin", "MY.TOOL"},
      {"/tmp/ spaced name .x", "SPACED NAME"},
      {"/odd.dir/plain", "PLAIN"},
      {"/tmp/.hidden", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(instanceIdOf(c.cPath), c.cId) << c.cPath;
}

}  // namespace
}  // namespace ws
