#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace ws {

// The bytes of a file, for reading once. A regular file is read with one
// sized read into a block backed by huge pages, so a saved reply of hundreds
// of megabytes costs a few hundred page faults and one copy, never a growing
// buffer. (A mapping would save the copy but dies by a signal when another
// program shortens the file meanwhile.) Anything else (a pipe, a terminal, a
// file that tells no size) is read in pieces.
class FileBytes {
 public:
  // The file's bytes, or none with the reason (errorNumber, an errno value).
  static FileBytes read(const std::string& cPath);
  // Standard input, read whole.
  static FileBytes readStandardInput();

  bool ok() const noexcept { return nErrno == 0; }
  int errorNumber() const noexcept { return nErrno; }
  std::string_view view() const noexcept {
    if (pSized) return {pSized.get(), nSized};
    return cRead;
  }

 private:
  struct FreeWithFree {
    void operator()(char* pBlock) const noexcept { std::free(pBlock); }
  };

  FileBytes() = default;

  std::unique_ptr<char, FreeWithFree> pSized;  // a regular file's bytes
  std::size_t nSized = 0;
  std::string cRead;  // anything else
  int nErrno = 0;
};

}  // namespace ws
