#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ws {

// A wrong command line ends every program with this code (EX_USAGE of
// sysexits.h) and one line on standard error.
inline constexpr int kExitWrongCommandLine = 64;

// One option a program takes besides --help and --version, by its long name
// without the dashes.
struct ProgramOption {
  std::string_view cName;
  bool lTakesValue = false;
};

// What a program tells about its command line: its name, the --help text
// (usage, options, exit codes) and the options and operands it takes.
struct ProgramSynopsis {
  std::string_view cName = {};
  std::string_view cHelp = {};
  std::vector<ProgramOption> aOptions = {};
  std::size_t nMinOperands = 0;
  std::size_t nMaxOperands = 0;
};

// The command line split by a ProgramSynopsis. Arguments are kept byte for
// byte: file names need not be UTF-8.
struct ParsedCommandLine {
  std::vector<std::pair<std::string, std::string>> aOptions;  // name, value ("" for a flag)
  std::vector<std::string> aOperands;
  // Set when the program is to end at once with this exit code: 0 after
  // --help or --version was answered, kExitWrongCommandLine after the
  // one-line complaint.
  std::optional<int> nExitNow;

  bool has(std::string_view cName) const;
  // The value of the last occurrence of an option.
  std::optional<std::string> value(std::string_view cName) const;
};

// Reads --NAME, --NAME=VALUE and --NAME VALUE; "--" ends the options and "-"
// is an operand. --help and --version are answered on standard output here,
// wherever they stand; an unknown option, a missing or unwanted value or a
// wrong number of operands gets one line on standard error.
ParsedCommandLine readCommandLine(const ProgramSynopsis& synopsis, int argc,
                                  const char* const* argv);

// Prints "NAME: WHY (NAME --help tells the options)" on standard error and
// gives kExitWrongCommandLine, for complaints only the program can make.
int rejectCommandLine(std::string_view cProgram, std::string_view cWhy);

// The project's version, as CMake's project() gives it.
std::string_view projectVersion();

}  // namespace ws
