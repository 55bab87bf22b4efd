/*
 * Turns argv into a ParsedCommandLine or an exit code, using a ProgramSynopsis that gives the
 * known options and the operand limits. readCommandLine first scans for --help and --version, and
 * only when neither is found splits the line into options and operands. A fault found there goes
 * as text to rejectCommandLine, which prints one line to stderr and supplies the exit code. has
 * and value look options up by name, without the leading dashes.
 */
#include "platform/program_command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace ws {

namespace {

const ProgramOption* findOption(const ProgramSynopsis& synopsis, std::string_view cName) {
  const auto it = std::find_if(synopsis.aOptions.begin(), synopsis.aOptions.end(),
                               [&](const ProgramOption& option) { return option.cName == cName; });
  return it == synopsis.aOptions.end() ? nullptr : &*it;
}

// Arguments are shown quoted and cut, so that a long one keeps the complaint
// short.
std::string shown(std::string_view cArg) {
  constexpr std::size_t kShownBytes = 60;
  return "'" + std::string(cArg.substr(0, kShownBytes)) +
         (cArg.size() > kShownBytes ? "...'" : "'");
}

// --help and --version win over anything else on the line, as a user who
// asks for help should get it even from a line that is otherwise wrong.
std::optional<int> answerHelpOrVersion(const ProgramSynopsis& synopsis, int argc,
                                       const char* const* argv) {
  for (int n = 1; n < argc; ++n) {
    const std::string_view cArg = argv[n];
    if (cArg == "--") break;
    if (cArg == "--help") {
      std::fwrite(synopsis.cHelp.data(), 1, synopsis.cHelp.size(), stdout);
      // Output to stdout may be buffered, so a failed write can surface only at this flush; the
      // exit code is then 1.
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (cArg == "--version") {
      std::printf("%.*s %.*s\n", static_cast<int>(synopsis.cName.size()), synopsis.cName.data(),
                  static_cast<int>(projectVersion().size()), projectVersion().data());
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  return std::nullopt;
}

// The reason the command line is wrong, or nothing when it is right.
std::optional<std::string> split(const ProgramSynopsis& synopsis, int argc, const char* const* argv,
                                 ParsedCommandLine& line) {
  bool lOptionsEnded = false;
  for (int n = 1; n < argc; ++n) {
    const std::string_view cArg = argv[n];
    // A lone dash and an empty argument count as operands, and so does whatever follows the --
    // marker.
    if (lOptionsEnded || cArg == "-" || !cArg.starts_with('-')) {
      line.aOperands.emplace_back(cArg);
      continue;
    }
    if (cArg == "--") {
      lOptionsEnded = true;
      continue;
    }
    if (!cArg.starts_with("--")) return "unknown option " + shown(cArg);
    const std::size_t nEquals = cArg.find('=');
    // For --size=10 nEquals is 6, so four characters from position 2 give size; without = the rest
    // of the argument is the name.
    const std::string_view cName =
        cArg.substr(2, nEquals == std::string_view::npos ? std::string_view::npos : nEquals - 2);
    if (cName == "help" || cName == "version") return "--" + std::string(cName) + " takes no value";
    const ProgramOption* pOption = findOption(synopsis, cName);
    if (!pOption) return "unknown option " + shown(cArg.substr(0, nEquals));
    if (!pOption->lTakesValue) {
      if (nEquals != std::string_view::npos) return "--" + std::string(cName) + " takes no value";
      line.aOptions.emplace_back(cName, std::string());
    } else if (nEquals != std::string_view::npos) {
      // Only the first = separates: --size=a=b gives a=b, and --size= gives an empty value.
      line.aOptions.emplace_back(cName, cArg.substr(nEquals + 1));
    } else if (n + 1 < argc) {
      // The next argument becomes the value even when it starts with a dash; ++n keeps the loop
      // from reading it again.
      line.aOptions.emplace_back(cName, argv[++n]);
    } else {
      return "--" + std::string(cName) + " needs a value";
    }
  }
  // With nMaxOperands 1 and operands a and b, aOperands[1] is b, the first one too many.
  if (line.aOperands.size() > synopsis.nMaxOperands)
    return "unexpected argument " + shown(line.aOperands[synopsis.nMaxOperands]);
  if (line.aOperands.size() < synopsis.nMinOperands)
    return synopsis.nMinOperands == 1
               ? std::string("missing argument")
               : "missing arguments: " + std::to_string(synopsis.nMinOperands) + " needed";
  return std::nullopt;
}

}  // namespace

bool ParsedCommandLine::has(std::string_view cName) const {
  return std::any_of(aOptions.begin(), aOptions.end(),
                     [&](const auto& option) { return option.first == cName; });
}

std::optional<std::string> ParsedCommandLine::value(std::string_view cName) const {
  // Searched from the back, so a repeated option takes its last value. An option that takes no
  // value yields an empty string, not nullopt.
  const auto it = std::find_if(aOptions.rbegin(), aOptions.rend(),
                               [&](const auto& option) { return option.first == cName; });
  if (it == aOptions.rend()) return std::nullopt;
  return it->second;
}

ParsedCommandLine readCommandLine(const ProgramSynopsis& synopsis, int argc,
                                  const char* const* argv) {
  ParsedCommandLine line;
  line.nExitNow = answerHelpOrVersion(synopsis, argc, argv);
  if (line.nExitNow) return line;
  // Check nExitNow before using the rest: after a fault, line still holds the options and operands
  // read up to it.
  if (const std::optional<std::string> cWhy = split(synopsis, argc, argv, line))
    line.nExitNow = rejectCommandLine(synopsis.cName, *cWhy);
  return line;
}

int rejectCommandLine(std::string_view cProgram, std::string_view cWhy) {
  // Whatever the arguments hold, the complaint stays one line and cannot
  // drive the terminal.
  std::string cLine(cWhy);
  // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and being
  // replaced where char is signed.
  for (char& c : cLine)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  const int nName = static_cast<int>(cProgram.size());
  std::fprintf(stderr, "%.*s: %s (%.*s --help tells the options)\n", nName, cProgram.data(),
               cLine.c_str(), nName, cProgram.data());
  return kExitWrongCommandLine;
}

std::string_view projectVersion() {
  return WSCHECK_VERSION;
}

}  // namespace ws
