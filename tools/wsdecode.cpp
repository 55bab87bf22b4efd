// wsdecode: shows what wscheck makes of a saved service reply.
//
//   wsdecode [--tree] FILE     FILE, or - for standard input
//
// Prints the literal form of the Value that the reply rule gives for the
// file's bytes (or, with --tree, that Value as an indented tree) and exits 0.
// A file that cannot be read: one line on stderr naming it and the reason,
// exit 2; a wrong command line: one line, exit 64.
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "json/reply.h"
#include "platform/console_text.h"
#include "platform/file_bytes.h"
#include "platform/program_command_line.h"
#include "tools/value_tree.h"
#include "values/value_text.h"

namespace {

constexpr int kCannotRead = 2;

constexpr std::string_view kHelp =
    "Usage: wsdecode [--tree] FILE\n"
    "\n"
    "Shows what wscheck makes of a saved reply of the invoicing service: the\n"
    "value the reply rule gives for the file's bytes, in its literal form, or as\n"
    "an indented tree. Texts print as UTF-8. FILE - reads standard input.\n"
    "\n"
    "Options:\n"
    "  --tree       one key or element a line\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0   the reply was printed\n"
    "  2   the file cannot be read (one line names it and the reason)\n"
    "  64  a wrong command line (one line says what is wrong)\n";

}  // namespace

int main(int nArgs, char** aArgs) {
  ws::ConsoleText console(nArgs, aArgs);
  const ws::ParsedCommandLine line = ws::readCommandLine({.cName = "wsdecode",
                                                          .cHelp = kHelp,
                                                          .aOptions = {{"tree"}},
                                                          .nMinOperands = 1,
                                                          .nMaxOperands = 1},
                                                         console.argc(), console.argv());
  if (line.nExitNow) return *line.nExitNow;
  const bool lTree = line.has("tree");
  const std::string& cName = line.aOperands.front();
  std::optional<ws::FileBytes> bytes(cName == "-" ? ws::FileBytes::readStandardInput()
                                                  : ws::FileBytes::read(cName));
  if (!bytes->ok()) {
    std::cerr << "wsdecode: " << (cName == "-" ? "standard input" : cName) << ": "
              << std::strerror(bytes->errorNumber()) << '\n';
    return kCannotRead;
  }
  const ws::Value hReply = ws::replyValue(bytes->view());
  // The text of a large reply is as large as its printed form: gone before
  // that is written, they are never held together.
  bytes.reset();
  if (lTree) {
    ws::printValueTree(std::cout, hReply);
  } else {
    ws::writeLiteral(std::cout, hReply);
    std::cout << '\n';
  }
  std::cout.flush();
  return std::cout ? 0 : kCannotRead;
}
