#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ws::test {

// How a program ended and what it printed.
struct ProgramRun {
  int nExitCode = -1;  // -1 when a signal ended it
  int nSignal = 0;
  bool lTimedOut = false;
  std::string cOut;
  std::string cErr;

  std::vector<std::string> outLines() const;
};

// Starts a program (posix_spawn: safe while the test's service threads run)
// in cwd, with this process's environment changed as asked (a value to set,
// nothing to unset), and waits for it; past the time limit its process group
// is killed.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& aArgs,
                      const std::map<std::string, std::optional<std::string>>& aEnv,
                      const std::filesystem::path& cwd,
                      std::chrono::seconds nLimit = std::chrono::seconds(90));

}  // namespace ws::test
