/*
 * Finds the running program's path by reading the link /proc/self/exe.
 */
#include "platform/program_file.h"

#include <limits.h>
#include <unistd.h>

namespace ws {

std::string programFilePath() {
  char aPath[PATH_MAX];
  const ssize_t nLength = readlink("/proc/self/exe", aPath, sizeof aPath);
  // readlink cuts a long path without an error, so a completely filled buffer counts as failure.
  if (nLength <= 0 || static_cast<std::size_t>(nLength) >= sizeof aPath) return {};
  return std::string(aPath, static_cast<std::size_t>(nLength));
}

}  // namespace ws
