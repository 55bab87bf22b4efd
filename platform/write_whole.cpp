/*
 * Loops over write, dropping the accepted prefix each time, so an empty input succeeds without a
 * single system call.
 */
#include "platform/write_whole.h"

#include <unistd.h>

#include <cerrno>

namespace ws {

bool writeWhole(int fd, std::string_view cBytes) {
  while (!cBytes.empty()) {
    const ssize_t nWritten = write(fd, cBytes.data(), cBytes.size());
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) return false;
    cBytes.remove_prefix(static_cast<std::size_t>(nWritten));
  }
  return true;
}

}  // namespace ws
