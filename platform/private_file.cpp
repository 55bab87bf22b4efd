#include "platform/private_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/write_whole.h"

namespace ws {

namespace {

std::filesystem::path absoluteFromEnvironment(const char* cName) {
  const char* cValue = std::getenv(cName);
  // The XDG rules ignore a relative path: it would depend on the current folder.
  if (!cValue || cValue[0] != '/') return {};
  return cValue;
}

std::filesystem::path homeFolder() {
  if (std::filesystem::path home = absoluteFromEnvironment("HOME"); !home.empty()) return home;
  std::vector<char> aBuffer(16384);
  passwd entry{};
  passwd* pFound = nullptr;
  if (getpwuid_r(getuid(), &entry, aBuffer.data(), aBuffer.size(), &pFound) != 0 || !pFound ||
      !pFound->pw_dir || pFound->pw_dir[0] != '/')
    return {};
  return pFound->pw_dir;
}

// Makes each missing folder of the path with mode 0700, as the XDG rules ask
// for a configuration folder.
bool makeFolders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

PrivateFileResult failed(std::string& cError) {
  cError = std::strerror(errno);
  return PrivateFileResult::Failed;
}

}  // namespace

std::filesystem::path userConfigFolder() {
  if (std::filesystem::path config = absoluteFromEnvironment("XDG_CONFIG_HOME"); !config.empty())
    return config;
  const std::filesystem::path home = homeFolder();
  return home.empty() ? home : home / ".config";
}

PrivateFileResult createPrivateFile(const std::filesystem::path& file, std::string_view cBytes,
                                    std::string& cError) {
  if (!makeFolders(file.parent_path())) return failed(cError);
  // Written under a temporary name and linked to its own, which fails rather
  // than replace a file another process made meanwhile.
  std::string cTemporary =
      (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int nFile = mkostemp(cTemporary.data(), O_CLOEXEC);
  if (nFile < 0) return failed(cError);
  const bool lWritten = fchmod(nFile, 0600) == 0 && writeWhole(nFile, cBytes) && fsync(nFile) == 0;
  const int nWriteErrno = errno;
  const bool lClosed = close(nFile) == 0;
  PrivateFileResult result = PrivateFileResult::Created;
  if (!lWritten || !lClosed) {
    errno = lWritten ? errno : nWriteErrno;
    result = failed(cError);
  } else if (link(cTemporary.c_str(), file.c_str()) != 0) {
    result = errno == EEXIST ? PrivateFileResult::AlreadyThere : failed(cError);
  }
  unlink(cTemporary.c_str());
  return result;
}

}  // namespace ws
