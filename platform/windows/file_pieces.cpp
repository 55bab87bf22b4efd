/*
 * Reads a file in pieces of the caller's size. open always gives an object, and a failure to open
 * shows in its nErrno. The first error stays: every later readInto gives 0 without touching the
 * handle.
 */
#include "platform/file_pieces.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/windows/file_handle.h"

namespace ws {

struct FilePieces::File {
  FileHandle handle;
};

FilePieces::FilePieces(std::unique_ptr<File> file, int nErrno) noexcept
    : file(std::move(file)), nErrno(nErrno) {}
// Defaulted here, where File is complete, because unique_ptr must be able to delete it.
FilePieces::~FilePieces() = default;
FilePieces::FilePieces(FilePieces&&) noexcept = default;

FilePieces FilePieces::open(const std::string& cPath) {
  int nErrno = 0;
  std::unique_ptr<File> opened(new File{FileHandle(openFileToRead(cPath, nErrno))});
  return FilePieces(std::move(opened), nErrno);
}

std::size_t FilePieces::readInto(std::span<char> aInto) noexcept {
  if (nErrno != 0) return 0;
  // ReadFile takes a 32-bit count, so a larger span is filled only in part by one call.
  const auto nAsk =
      static_cast<DWORD>(std::min<std::size_t>(aInto.size(), std::numeric_limits<DWORD>::max()));
  DWORD nRead = 0;
  if (!ReadFile(file->handle.get(), aInto.data(), nAsk, &nRead, nullptr)) {
    nErrno = errnoOfFileError(GetLastError());
    return 0;
  }
  return nRead;
}

}  // namespace ws
