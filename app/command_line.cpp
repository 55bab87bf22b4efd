#include "app/command_line.h"

#include <string_view>

#include "values/ascii_case.h"

namespace ws {

CommandLine splitCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  for (int i = 1; i < argc; ++i) {
    const std::string_view cArg = argv[i];
    if (!cArg.starts_with("//")) {
      commandLine.aMainArgs.emplace_back(cArg);
      continue;
    }
    if (equalIgnoringAsciiCase(cArg.substr(2), "BATCH")) commandLine.lBatch = true;
  }
  return commandLine;
}

}  // namespace ws
