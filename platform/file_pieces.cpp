#include "platform/file_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ws {

FilePieces FilePieces::open(const std::string& cPath) {
  const int nFd = ::open(cPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (nFd < 0) return FilePieces(-1, errno);
  struct stat info {};
  if (::fstat(nFd, &info) != 0) return FilePieces(nFd, errno);
  if (S_ISDIR(info.st_mode)) return FilePieces(nFd, EISDIR);
  // The file is read once, from its start to its end.
  ::posix_fadvise(nFd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return FilePieces(nFd, 0);
}

std::size_t FilePieces::readInto(std::span<char> aInto) noexcept {
  if (nErrno != 0) return 0;
  for (;;) {
    const ssize_t nRead = ::read(file.get(), aInto.data(), aInto.size());
    if (nRead >= 0) return static_cast<std::size_t>(nRead);
    if (errno != EINTR) {
      nErrno = errno;
      return 0;
    }
  }
}

}  // namespace ws
