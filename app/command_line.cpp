/*
 * Supplies the help text and limits for the command-line check, and splits argv into runtime
 * switches and arguments for MAIN. The two functions share no state: the synopsis only describes
 * the program, while the split makes its own pass over argv and rejects nothing.
 */
#include "app/command_line.h"

#include <cstdint>
#include <string_view>

#include "values/ascii_case.h"

namespace ws {

namespace {

constexpr std::string_view kHelp =
    "Usage: wscheck [//BATCH]\n"
    "\n"
    "Checks access to the web service of the invoicing system: asks whether the\n"
    "internet can be reached, posts the request with the service account twice,\n"
    "first through the HTTP request object and then through libcurl, and shows\n"
    "each decoded answer in a data browser window (\"SIN CURL\", then \"USANDO LA\n"
    "CURL\"); close each window to go on. Needs a display.\n"
    "\n"
    "Options:\n"
    "  //BATCH      after a crash, end with exit status 1 instead of dying of the\n"
    "               signal (no core dump)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Settings:\n"
    "  The service account is read from the [account] section (user, password)\n"
    "  of wscheck.ini: beside the program when there is one (a portable copy),\n"
    "  else $XDG_CONFIG_HOME/wscheck/wscheck.ini (~/.config/wscheck/wscheck.ini),\n"
    "  which the first run makes from the installed template, readable by its\n"
    "  owner only.\n"
    "\n"
    "Exit status:\n"
    "  0   a normal run, or another process holds the WSCHECK guard\n"
    "  1   the error handler ended the run, or the settings have no account\n"
    "  2   no display could be opened\n"
    "  64  a wrong command line (one line says what is wrong)\n";

}  // namespace

ProgramSynopsis wscheckSynopsis(std::string_view cProgram) {
  // SIZE_MAX sets no practical limit, so extra arguments are not refused for their number.
  return {.cName = cProgram, .cHelp = kHelp, .nMaxOperands = SIZE_MAX};
}

CommandLine splitCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  // argv[0] is the program name, so the scan starts at 1; an argc of 0 or 1 gives an empty result.
  for (int i = 1; i < argc; ++i) {
    const std::string_view cArg = argv[i];
    if (!cArg.starts_with("//")) {
      commandLine.aMainArgs.emplace_back(cArg);
      continue;
    }
    // substr(2) drops the slashes: "//batch" compares as "batch" and sets lBatch, while "//BATCHX"
    // matches nothing and is dropped without reaching MAIN.
    if (equalIgnoringAsciiCase(cArg.substr(2), "BATCH")) commandLine.lBatch = true;
  }
  return commandLine;
}

}  // namespace ws
