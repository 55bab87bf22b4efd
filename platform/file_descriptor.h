#pragma once

#include <unistd.h>

namespace ws {

// Owns an open file descriptor and closes it on every way out; close() says
// whether closing went well, which a file that was written needs to know.
class FileDescriptor {
 public:
  explicit FileDescriptor(int nFd) noexcept : nFd(nFd) {}
  ~FileDescriptor() {
    if (nFd >= 0) ::close(nFd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const noexcept { return nFd; }
  bool close() noexcept {
    const int nClosing = nFd;
    nFd = -1;
    return ::close(nClosing) == 0;
  }

 private:
  int nFd;
};

}  // namespace ws
