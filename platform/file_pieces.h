#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace ws {

// A file read from its start in pieces, for a reader that lets go of what it
// has read: a large saved reply then never lies in memory whole, and no
// buffer of its size is ever made and cleared.
class FilePieces {
 public:
  // The open file, or none with the reason (errorNumber, an errno value).
  static FilePieces open(const std::string& cPath);
  ~FilePieces();
  FilePieces(FilePieces&&) noexcept;
  FilePieces& operator=(FilePieces&&) = delete;

  bool ok() const noexcept { return nErrno == 0; }
  int errorNumber() const noexcept { return nErrno; }
  // Fills the start of aInto with the next bytes; 0 at the end of the file,
  // or after a failure, whose reason errorNumber() then gives.
  std::size_t readInto(std::span<char> aInto) noexcept;

 private:
  struct File;  // the system's handle of the open file
  FilePieces(std::unique_ptr<File> file, int nErrno) noexcept;

  std::unique_ptr<File> file;
  int nErrno;
};

}  // namespace ws
