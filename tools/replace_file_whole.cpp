#include "tools/replace_file_whole.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ws {

std::string replaceFileWhole(const std::filesystem::path& target, const std::string& cText) {
  // Beside the target, so that the rename stays within one file system; a
  // name a collector does not read (it takes *.prom only).
  const std::filesystem::path part = target.string() + "." + std::to_string(::getpid()) + ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return part.string() + ": " + std::strerror(errno);
  std::size_t nDone = 0;
  int nError = 0;
  while (nDone < cText.size() && nError == 0) {
    const ssize_t nWritten = ::write(fd, cText.data() + nDone, cText.size() - nDone);
    if (nWritten < 0 && errno != EINTR) nError = errno;
    if (nWritten > 0) nDone += static_cast<std::size_t>(nWritten);
  }
  if (nError == 0 && ::fsync(fd) != 0) nError = errno;
  if (::close(fd) != 0 && nError == 0) nError = errno;
  if (nError == 0 && std::rename(part.c_str(), target.c_str()) != 0) nError = errno;
  if (nError == 0) return {};
  ::unlink(part.c_str());
  return target.string() + ": " + std::strerror(nError);
}

}  // namespace ws
