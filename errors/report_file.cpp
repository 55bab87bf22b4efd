#include "errors/report_file.h"

#include <cstdio>
#include <memory>

#include "core/error_launch.h"
#include "core/protected_section.h"

namespace ws {

namespace {

constexpr char kEndOfFileMark = '\x1A';

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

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

bool writeWhole(std::FILE* pFile, std::string_view cText) {
  while (!cText.empty()) {
    const std::size_t nWritten = std::fwrite(cText.data(), 1, cText.size(), pFile);
    if (nWritten == 0) return false;
    cText.remove_prefix(nWritten);
  }
  return true;
}

}  // namespace

bool writeReportFile(const std::string& cPath, std::string_view cText) {
  bool lComplete = false;
  const ErrorBlockSwap swap(makeBlock([](std::span<const Value>) { return DOBREAK(); }, "DOBREAK"));
  protectedSection([&] {
    FileHandle file(std::fopen(cPath.c_str(), "wb"), &std::fclose);
    if (!file) return;
    if (!writeWhole(file.get(), cText)) return;
    lComplete = std::fputc(kEndOfFileMark, file.get()) != EOF;
    // Buffered bytes that cannot reach the disk make the file short after all.
    lComplete = std::fclose(file.release()) == 0 && lComplete;
  });
  return lComplete;
}

}  // namespace ws
