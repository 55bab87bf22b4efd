#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ws::test {

// How a child process ended and what it printed.
struct ChildResult {
  int nExitCode = -1;  // -1 when a signal ended it
  int nSignal = 0;
  std::string cOut;
  std::string cErr;
};

// An environment change: a value to set, or nothing to unset.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

// Runs a program in cwd with the environment changed as asked, without core
// files, and waits for it (killing it after a minute).
ChildResult runChild(const std::filesystem::path& program, const std::vector<std::string>& aArgs,
                     const std::vector<EnvChange>& aEnv, const std::filesystem::path& cwd);

// The lines a child printed, without their line ends.
std::vector<std::string> outputLines(const std::string& cText);

}  // namespace ws::test
