/*
 * Opens files for reading and turns Win32 error codes into errno values, so that callers handle
 * one set of reasons. Codes without a case of their own become EIO.
 */
#include "platform/windows/file_handle.h"

#include <cerrno>

#include "platform/windows/wide_text.h"

namespace ws {

int errnoOfFileError(DWORD nError) noexcept {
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

HANDLE openFileToRead(const std::string& cPath, int& nErrno) {
  const std::wstring cWide = wideFromUtf8(cPath);
  // Folders are told apart first: CreateFileW, opened without backup semantics, refuses one with
  // "access denied", which would come out as EACCES instead of EISDIR.
  const DWORD nAttributes = GetFileAttributesW(cWide.c_str());
  if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    nErrno = EISDIR;
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE hFile = CreateFileW(cWide.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  // Success sets nErrno to 0, so a caller may test either the handle or the number.
  nErrno = hFile == INVALID_HANDLE_VALUE ? errnoOfFileError(GetLastError()) : 0;
  return hFile;
}

}  // namespace ws
