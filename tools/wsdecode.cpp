// wsdecode: shows what wscheck makes of a saved service reply.
//
//   wsdecode [--tree] FILE     FILE, or - for standard input
//
// Prints the literal form of the Value that the reply rule gives for the
// file's bytes (or, with --tree, that Value as an indented tree) and exits 0.
// A file that cannot be read: one line on stderr naming it and the reason,
// exit 2; a wrong command line: one line, exit 64.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "json/reply.h"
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

std::optional<std::string> readAll(std::istream& in) {
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

// The file's bytes, or nothing with errno telling why.
std::optional<std::string> readInput(const std::string& cName) {
  errno = 0;
  if (cName == "-") return readAll(std::cin);
  std::ifstream file(cName, std::ios::binary);
  if (!file) return std::nullopt;
  // A folder opens but cannot be read; ask for one byte to find out.
  if (file.peek() == std::char_traits<char>::eof() && errno != 0) return std::nullopt;
  file.clear();
  return readAll(file);
}

}  // namespace

int main(int argc, char** argv) {
  const ws::ParsedCommandLine line = ws::readCommandLine({.cName = "wsdecode",
                                                          .cHelp = kHelp,
                                                          .aOptions = {{"tree"}},
                                                          .nMinOperands = 1,
                                                          .nMaxOperands = 1},
                                                         argc, argv);
  if (line.nExitNow) return *line.nExitNow;
  const bool lTree = line.has("tree");
  const std::string& cName = line.aOperands.front();
  std::cin.exceptions(std::ios::goodbit);
  std::optional<std::string> bytes = readInput(cName);
  if (!bytes) {
    const char* reason = errno ? std::strerror(errno) : "read error";
    std::cerr << "wsdecode: " << (cName == "-" ? "standard input" : cName) << ": " << reason
              << '\n';
    return kCannotRead;
  }
  const ws::Value hReply = ws::replyValue(*bytes);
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
