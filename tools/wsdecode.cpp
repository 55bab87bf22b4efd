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
#include <span>
#include <string>
#include <string_view>

#include "json/reply.h"
#include "platform/console_text.h"
#include "platform/file_bytes.h"
#include "platform/file_pieces.h"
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
  ws::Value hReply;
  int nErrno = 0;
  if (cName == "-") {
    const ws::FileBytes bytes = ws::FileBytes::readStandardInput();
    nErrno = bytes.errorNumber();
    if (bytes.ok()) hReply = ws::replyValue(bytes.view());
  } else {
    // A named file is read in pieces that the reader lets go of, so a large
    // reply and its printed form are never held together, nor the text and
    // its tree.
    ws::FilePieces file = ws::FilePieces::open(cName);
    if (file.ok())
      hReply =
          ws::replyValueOfPieces([&file](std::span<char> aInto) { return file.readInto(aInto); });
    nErrno = file.errorNumber();
  }
  if (nErrno != 0) {
    std::cerr << "wsdecode: " << (cName == "-" ? "standard input" : cName) << ": "
              << std::strerror(nErrno) << '\n';
    return kCannotRead;
  }
  if (lTree) {
    ws::printValueTree(std::cout, hReply);
  } else {
    ws::writeLiteral(std::cout, hReply);
    std::cout << '\n';
  }
  std::cout.flush();
  return std::cout ? 0 : kCannotRead;
}
