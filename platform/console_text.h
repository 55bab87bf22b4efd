#pragma once

#include <string>
#include <vector>

namespace ws {

// The command line and the standard streams of a console program as UTF-8,
// whatever code pages the system uses: arguments arrive as UTF-8 and bytes
// written go out unchanged (no newline translation), shown as UTF-8 on a
// console. Made once, first thing in main.
class ConsoleText {
 public:
  ConsoleText(int argc, char** argv);

  int argc() const noexcept { return static_cast<int>(aPointers.size()) - 1; }
  char** argv() noexcept { return aPointers.data(); }

 private:
  std::vector<std::string> aArguments;
  std::vector<char*> aPointers;  // into aArguments, ending in a null pointer
};

}  // namespace ws
