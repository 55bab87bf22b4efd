#include "errors/report_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/write_whole.h"
#include "runtime/error_launch.h"
#include "runtime/protected_section.h"

namespace ws {

namespace {

constexpr char kEndOfFileMark = '\x1A';

// Puts the previous global error block back on every way out.
class ErrorBlockSwap {
 public:
  explicit ErrorBlockSwap(const Value& bTemporary) : bPrevious(ERRORBLOCK(bTemporary)) {}
  ~ErrorBlockSwap() { ERRORBLOCK(bPrevious); }
  ErrorBlockSwap(const ErrorBlockSwap&) = delete;
  ErrorBlockSwap& operator=(const ErrorBlockSwap&) = delete;

 private:
  Value bPrevious;
};

// Opens the report file for this process alone: never through a symbolic
// link, only a plain file, and only when no other process has it locked;
// the old content is cut only once the file is ours.
int openExclusive(const std::string& cPath) {
  const int fd = open(cPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool writeReportFile(const std::string& cPath, std::string_view cText) {
  bool lComplete = false;
  const ErrorBlockSwap swap(makeBlock([](std::span<const Value>) { return DOBREAK(); }, "DOBREAK"));
  protectedSection([&] {
    FileDescriptor file(openExclusive(cPath));
    if (file.get() < 0) return;
    if (!writeWhole(file.get(), cText)) return;
    lComplete = writeWhole(file.get(), std::string_view(&kEndOfFileMark, 1));
    // A file that cannot be closed cleanly may be short after all.
    lComplete = file.close() && lComplete;
  });
  return lComplete;
}

}  // namespace ws
