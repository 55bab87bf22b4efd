#pragma once

#include <string>
#include <vector>

#include "platform/program_command_line.h"

namespace ws {

// The command line as start-up splits it.
struct CommandLine {
  std::vector<std::string> aMainArgs;  // handed to MAIN, which ignores them
  bool lBatch = false;                 // the //BATCH switch
};

// Arguments after the program name that begin with "//" are runtime switches
// and do not reach MAIN; of them only BATCH (any letter case) means something.
CommandLine splitCommandLine(int argc, const char* const* argv);

// What wscheck tells on --help, and what its command line may hold: no
// options of its own, any number of other arguments (runtime switches among
// them), which change nothing.
ProgramSynopsis wscheckSynopsis(std::string_view cProgram);

}  // namespace ws
