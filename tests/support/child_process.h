#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ws::test {

// How a child process ended and what it printed.
struct ChildResult {
  int nExitCode = -1;  // -1 when a signal ended it
  int nSignal = 0;
  bool lTimedOut = false;
  std::string cOut;
  std::string cErr;

  std::vector<std::string> outLines() const;
};

// Environment changes: a value to set, or nothing to unset.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Starts a program (posix_spawn: safe while the test's service threads run)
// in cwd, in a process group of its own, with stdin on /dev/null and this
// process's environment changed as asked, and waits for it; past the time
// limit the whole group is killed. Neither it nor its children write core
// files.
ChildResult runChild(const std::filesystem::path& program, const std::vector<std::string>& aArgs,
                     const EnvChanges& aEnv, const std::filesystem::path& cwd,
                     std::chrono::seconds nLimit = std::chrono::seconds(90));

// The lines of a text, without their line ends (a last line without one too).
std::vector<std::string> outputLines(const std::string& cText);

}  // namespace ws::test
