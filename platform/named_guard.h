#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ws {

// A guard of the user's session known by name: the stand-in for a named
// mutex. It is an open-file-description lock on the file NAME.guard in the
// user's runtime folder, so it lives exactly as long as the process that
// holds it; the file left behind when the holder ends holds nothing.
class NamedGuard {
 public:
  // Opens the guard of that name when some process holds it, without ever
  // making it. Nothing when nobody holds it, when its file is not a plain
  // file of this user, when there is no runtime folder, or when the name
  // cannot be a guard name (empty, ".", "..", holding "/" or NUL, too long).
  static std::optional<NamedGuard> openExisting(std::string_view cName);
  // Takes the guard of that name and holds it while the object lives.
  // Throws std::system_error, saying why, when it cannot: held elsewhere
  // (EWOULDBLOCK), no runtime folder (ENOENT), a name that cannot be one
  // (EINVAL), a file that is not this user's plain file (EPERM).
  static NamedGuard hold(std::string_view cName);

  NamedGuard(NamedGuard&& other) noexcept;
  NamedGuard& operator=(NamedGuard&& other) noexcept;
  NamedGuard(const NamedGuard&) = delete;
  NamedGuard& operator=(const NamedGuard&) = delete;
  ~NamedGuard();

 private:
  explicit NamedGuard(int fd) noexcept : nFd(fd) {}
  int nFd;
};

// The folder that holds the guards' files: XDG_RUNTIME_DIR when it names an
// absolute path, otherwise /run/user/UID when that folder exists; nothing
// on a machine without a runtime folder for this user.
std::optional<std::filesystem::path> guardFolder();

}  // namespace ws
