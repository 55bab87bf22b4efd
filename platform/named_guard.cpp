#include "platform/named_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace ws {

namespace {

constexpr std::string_view kSuffix = ".guard";

bool isGuardName(std::string_view cName) {
  return !cName.empty() && cName != "." && cName != ".." &&
         cName.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos &&
         cName.size() + kSuffix.size() <= NAME_MAX;
}

std::filesystem::path guardFile(const std::filesystem::path& folder, std::string_view cName) {
  std::string cFile(cName);
  cFile.append(kSuffix);
  return folder / cFile;
}

// The whole file, as one lock range.
flock wholeFile(short nType) {
  flock range{};
  range.l_type = nType;
  range.l_whence = SEEK_SET;
  return range;
}

// Another user's file, a link or a device planted under the guard's name
// must neither hold this user's program back nor be written by the holder.
bool isOwnPlainFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
}

[[noreturn]] void fail(int nError, const std::string& cWhat) {
  throw std::system_error(nError, std::generic_category(), cWhat);
}

}  // namespace

std::optional<std::filesystem::path> guardFolder() {
  if (const char* cRuntime = std::getenv("XDG_RUNTIME_DIR"); cRuntime && cRuntime[0] == '/')
    return std::filesystem::path(cRuntime);
  std::filesystem::path userFolder = "/run/user";
  userFolder /= std::to_string(geteuid());
  std::error_code ignored;
  if (std::filesystem::is_directory(userFolder, ignored)) return userFolder;
  return std::nullopt;
}

std::optional<NamedGuard> NamedGuard::openExisting(std::string_view cName) {
  if (!isGuardName(cName)) return std::nullopt;
  const auto folder = guardFolder();
  if (!folder) return std::nullopt;
  // No O_CREAT: a guard is never made here. O_NONBLOCK keeps a FIFO planted
  // under the name from stopping the open.
  const int fd =
      open(guardFile(*folder, cName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  NamedGuard guard(fd);
  if (!isOwnPlainFile(fd)) return std::nullopt;
  // Asks whether a holder's lock is there without taking one, so that copies
  // of the program starting together never see each other as holders.
  flock range = wholeFile(F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK) return std::nullopt;
  return guard;
}

NamedGuard NamedGuard::hold(std::string_view cName) {
  if (!isGuardName(cName)) fail(EINVAL, "not a guard name");
  const auto folder = guardFolder();
  if (!folder) fail(ENOENT, "no runtime folder (XDG_RUNTIME_DIR is not set)");
  const std::filesystem::path file = guardFile(*folder, cName);
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) fail(errno, file.string());
  NamedGuard guard(fd);
  if (!isOwnPlainFile(fd)) fail(EPERM, file.string() + " is not a plain file of this user");
  // An open-file-description lock goes with the last descriptor of this
  // open, so with the holder, however it ends.
  flock range = wholeFile(F_WRLCK);
  if (fcntl(fd, F_OFD_SETLK, &range) != 0) {
    const int nError = errno == EACCES ? EWOULDBLOCK : errno;
    fail(nError, nError == EWOULDBLOCK ? "held by another process" : file.string());
  }
  return guard;
}

NamedGuard::NamedGuard(NamedGuard&& other) noexcept : nFd(std::exchange(other.nFd, -1)) {}

NamedGuard& NamedGuard::operator=(NamedGuard&& other) noexcept {
  std::swap(nFd, other.nFd);
  return *this;
}

NamedGuard::~NamedGuard() {
  if (nFd >= 0) close(nFd);
}

}  // namespace ws
