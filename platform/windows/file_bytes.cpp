#include "platform/file_bytes.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/windows/file_handle.h"

namespace ws {

namespace {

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
    if (!bOk) return GetLastError() == ERROR_BROKEN_PIPE ? 0 : errnoOfFileError(GetLastError());
    if (nRead == 0) return 0;
  }
}

}  // namespace

FileBytes FileBytes::read(const std::string& cPath) {
  FileBytes bytes;
  const FileHandle file(openFileToRead(cPath, bytes.nErrno));
  if (file.get() == INVALID_HANDLE_VALUE) return bytes;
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
      bytes.nErrno = errnoOfFileError(GetLastError());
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
