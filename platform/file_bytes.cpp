/*
 * Loads a whole file or standard input into memory and reports a failed open or read as an errno
 * value. A regular file of known size goes into one malloc'd block; other input grows a string
 * through readToEnd(). At most one of the two stores is filled, and view() prefers the block.
 */
#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/large_pages.h"

namespace ws {

namespace {

// Reads to the end; errno of the failing read, or 0.
int readToEnd(int nFd, std::string& cInto) {
  constexpr std::size_t kChunk = 1 << 16;
  for (;;) {
    const std::size_t nHad = cInto.size();
    // The string grows first so that read() can write into it directly, and is cut back to what
    // arrived: 100 bytes read leave nHad + 100.
    cInto.resize(nHad + kChunk);
    const ssize_t nRead = ::read(nFd, cInto.data() + nHad, kChunk);
    if (nRead < 0 && errno == EINTR) {
      cInto.resize(nHad);
      continue;
    }
    cInto.resize(nHad + static_cast<std::size_t>(std::max<ssize_t>(nRead, 0)));
    if (nRead < 0) return errno;
    if (nRead == 0) return 0;
  }
}

}  // namespace

FileBytes FileBytes::read(const std::string& cPath) {
  FileBytes bytes;
  const FileDescriptor file(::open(cPath.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    bytes.nErrno = errno;
    return bytes;
  }
  if (S_ISDIR(info.st_mode)) {
    bytes.nErrno = EISDIR;
    return bytes;
  }
  // Size 0 does not prove a file empty, since files under /proc report it and still have content;
  // they are read in pieces below.
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto nSize = static_cast<std::size_t>(info.st_size);
    bytes.pSized.reset(static_cast<char*>(std::malloc(nSize)));
    if (!bytes.pSized) {
      bytes.nErrno = ENOMEM;
      return bytes;
    }
    adviseLargePages({bytes.pSized.get(), nSize});
    // A file shortened meanwhile gives what it still holds; one that grows
    // gives what it held when it was opened.
    while (bytes.nSized < nSize) {
      const ssize_t nRead =
          ::read(file.get(), bytes.pSized.get() + bytes.nSized, nSize - bytes.nSized);
      if (nRead < 0 && errno == EINTR) continue;
      // No partial content is given out after a failure: with the block gone, view() falls back to
      // the empty string.
      if (nRead < 0) {
        bytes.nErrno = errno;
        bytes.pSized.reset();
        bytes.nSized = 0;
        return bytes;
      }
      if (nRead == 0) break;
      bytes.nSized += static_cast<std::size_t>(nRead);
    }
    return bytes;
  }
  bytes.nErrno = readToEnd(file.get(), bytes.cRead);
  if (bytes.nErrno != 0) bytes.cRead.clear();
  return bytes;
}

FileBytes FileBytes::readStandardInput() {
  FileBytes bytes;
  bytes.nErrno = readToEnd(STDIN_FILENO, bytes.cRead);
  if (bytes.nErrno != 0) bytes.cRead.clear();
  return bytes;
}

}  // namespace ws
