#pragma once

#include <string>
#include <vector>

namespace ws {

// The command line as start-up splits it.
struct CommandLine {
  std::vector<std::string> aMainArgs;  // handed to MAIN, which ignores them
  bool lBatch = false;                 // the //BATCH switch
};

// Arguments after the program name that begin with "//" are runtime switches
// and do not reach MAIN; of them only BATCH (any letter case) means something.
CommandLine splitCommandLine(int argc, const char* const* argv);

}  // namespace ws
