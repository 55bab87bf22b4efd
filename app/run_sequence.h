#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// What a program built on the run sequence may replace.
struct RunOptions {
  // The start function; MAIN when empty.
  std::function<void(const std::vector<std::string>&)> fnMain;
  // Told the name of each start-up and shutdown step as it begins.
  std::function<void(std::string_view)> fnStepStarted;
};

// The process from its entry point to its exit code. Start-up: crash filter,
// runtime defaults, static state, ERRORSYS, the INIT steps (IMGTXTIO_INIT,
// INITTIME, GDIPLUSSTART, CHECKEXEMUTEX), then MAIN with the arguments that
// are not runtime switches. Shutdown, after MAIN returns or a quit request
// has unwound it: the EXIT steps unless a quit request ran them, the release
// of what is left, and ERRORLEVEL as the exit code.
int runSequence(int argc, const char* const* argv, const RunOptions& options = {});

}  // namespace ws
