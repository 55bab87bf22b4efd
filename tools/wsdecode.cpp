// wsdecode: shows what wscheck makes of a saved service reply.
//
//   wsdecode [--tree] FILE     FILE, or - for standard input
//
// Prints the literal form of the Value that the reply rule gives for the
// file's bytes (or, with --tree, that Value as an indented tree) and exits 0.
// A file that cannot be read: one line on stderr naming it and the reason,
// exit 2; so does a wrong command line.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "json/reply.h"
#include "tools/value_tree.h"
#include "values/value_text.h"

namespace {

constexpr int kCannotRead = 2;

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
  bool lTree = false;
  int nArg = 1;
  if (nArg < argc && std::string(argv[nArg]) == "--tree") {
    lTree = true;
    ++nArg;
  }
  if (argc - nArg != 1) {
    std::cerr << "usage: wsdecode [--tree] FILE   (FILE - reads standard input)\n";
    return kCannotRead;
  }
  const std::string cName = argv[nArg];
  std::cin.exceptions(std::ios::goodbit);
  const std::optional<std::string> bytes = readInput(cName);
  if (!bytes) {
    const char* reason = errno ? std::strerror(errno) : "read error";
    std::cerr << "wsdecode: " << (cName == "-" ? "standard input" : cName) << ": " << reason
              << '\n';
    return kCannotRead;
  }
  const ws::Value hReply = ws::replyValue(*bytes);
  if (lTree)
    ws::printValueTree(std::cout, hReply);
  else
    std::cout << ws::VALUETOEXP(hReply) << '\n';
  std::cout.flush();
  return std::cout ? 0 : kCannotRead;
}
