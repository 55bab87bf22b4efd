#pragma once

#include <windows.h>

#include <string>

namespace ws {

// Closes a file handle on every way out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE hHandle) noexcept : hHandle(hHandle) {}
  ~FileHandle() {
    if (hHandle != INVALID_HANDLE_VALUE) CloseHandle(hHandle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const noexcept { return hHandle; }

 private:
  HANDLE hHandle;
};

// The errno value for a file error, so that callers name the reason with
// strerror, as on Linux.
int errnoOfFileError(DWORD nError) noexcept;

// Opens a file to read it once, from its start, others free to go on writing
// or deleting it meanwhile, as on Linux; INVALID_HANDLE_VALUE and the errno
// value of the reason (EISDIR for a folder) when it cannot be.
HANDLE openFileToRead(const std::string& cPath, int& nErrno);

}  // namespace ws
