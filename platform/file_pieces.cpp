/*
 * Hands out a file's bytes in pieces, into a buffer that the caller owns. open() stores its
 * outcome in nErrno, and readInto() moves along the file's own position and records a later
 * failure in the same field, so an object that has failed gives 0 from then on.
 */
#include "platform/file_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_descriptor.h"

namespace ws {

struct FilePieces::File {
  FileDescriptor descriptor;
};

FilePieces::FilePieces(std::unique_ptr<File> file, int nErrno) noexcept
    : file(std::move(file)), nErrno(nErrno) {}
// Defaulted here, where File is complete, because the unique_ptr must be able to delete it.
FilePieces::~FilePieces() = default;
FilePieces::FilePieces(FilePieces&&) noexcept = default;

FilePieces FilePieces::open(const std::string& cPath) {
  std::unique_ptr<File> opened(
      new File{FileDescriptor(::open(cPath.c_str(), O_RDONLY | O_CLOEXEC))});
  const int nFd = opened->descriptor.get();
  if (nFd < 0) return FilePieces(std::move(opened), errno);
  struct stat info {};
  if (::fstat(nFd, &info) != 0) return FilePieces(std::move(opened), errno);
  if (S_ISDIR(info.st_mode)) return FilePieces(std::move(opened), EISDIR);
  // The file is read once, from its start to its end.
  ::posix_fadvise(nFd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return FilePieces(std::move(opened), 0);
}

std::size_t FilePieces::readInto(std::span<char> aInto) noexcept {
  if (nErrno != 0) return 0;
  for (;;) {
    const ssize_t nRead = ::read(file->descriptor.get(), aInto.data(), aInto.size());
    // Fewer bytes than asked for do not mean the end; only 0 does, so callers must go on until
    // then and pass a non-empty span.
    if (nRead >= 0) return static_cast<std::size_t>(nRead);
    if (errno != EINTR) {
      nErrno = errno;
      return 0;
    }
  }
}

}  // namespace ws
