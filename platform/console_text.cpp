#include "platform/console_text.h"

namespace ws {

// Linux hands over arguments as the bytes they were typed in, and a terminal
// shows UTF-8 as it is: nothing to convert.
ConsoleText::ConsoleText(int argc, char** argv) : aArguments(argv, argv + argc) {
  for (std::string& cArgument : aArguments)
    aPointers.push_back(cArgument.data());
  aPointers.push_back(nullptr);
}

}  // namespace ws
