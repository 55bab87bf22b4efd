#include "platform/file_bytes.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/windows/wide_text.h"

namespace ws {

namespace {

// The callers name the reason with strerror, as on Linux.
int errnoOf(DWORD nError) {
  switch (nError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// Closes a handle on every way out.
class Handle {
 public:
  explicit Handle(HANDLE hHandle) : hHandle(hHandle) {}
  ~Handle() {
    if (hHandle != INVALID_HANDLE_VALUE) CloseHandle(hHandle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return hHandle; }

 private:
  HANDLE hHandle;
};

// Reads to the end; the errno value of the failing read, or 0. A closed pipe
// is the end.
int readToEnd(HANDLE hFile, std::string& cInto) {
  constexpr DWORD kChunk = 1 << 16;
  for (;;) {
    const std::size_t nHad = cInto.size();
    cInto.resize(nHad + kChunk);
    DWORD nRead = 0;
    const BOOL bOk = ReadFile(hFile, cInto.data() + nHad, kChunk, &nRead, nullptr);
    cInto.resize(nHad + nRead);
    if (!bOk) return GetLastError() == ERROR_BROKEN_PIPE ? 0 : errnoOf(GetLastError());
    if (nRead == 0) return 0;
  }
}

}  // namespace

FileBytes FileBytes::read(const std::string& cPath) {
  FileBytes bytes;
  const std::wstring cWide = wideFromUtf8(cPath);
  const DWORD nAttributes = GetFileAttributesW(cWide.c_str());
  if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    bytes.nErrno = EISDIR;
    return bytes;
  }
  // Others may go on writing or deleting the file meanwhile, as on Linux.
  const Handle file(CreateFileW(cWide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    bytes.nErrno = errnoOf(GetLastError());
    return bytes;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) ||
      size.QuadPart <= 0) {
    bytes.nErrno = readToEnd(file.get(), bytes.cRead);
    if (bytes.nErrno != 0) bytes.cRead.clear();
    return bytes;
  }
  const auto nSize = static_cast<std::size_t>(size.QuadPart);
  bytes.pSized.reset(static_cast<char*>(std::malloc(nSize)));
  if (!bytes.pSized) {
    bytes.nErrno = ENOMEM;
    return bytes;
  }
  // A file shortened meanwhile gives what it still holds; one that grows
  // gives what it held when it was opened.
  while (bytes.nSized < nSize) {
    const DWORD nAsk = static_cast<DWORD>(
        std::min<std::size_t>(nSize - bytes.nSized, std::numeric_limits<DWORD>::max() / 2));
    DWORD nRead = 0;
    if (!ReadFile(file.get(), bytes.pSized.get() + bytes.nSized, nAsk, &nRead, nullptr)) {
      bytes.nErrno = errnoOf(GetLastError());
      bytes.pSized.reset();
      bytes.nSized = 0;
      return bytes;
    }
    if (nRead == 0) break;
    bytes.nSized += nRead;
  }
  return bytes;
}

FileBytes FileBytes::readStandardInput() {
  FileBytes bytes;
  bytes.nErrno = readToEnd(GetStdHandle(STD_INPUT_HANDLE), bytes.cRead);
  if (bytes.nErrno != 0) bytes.cRead.clear();
  return bytes;
}

}  // namespace ws
