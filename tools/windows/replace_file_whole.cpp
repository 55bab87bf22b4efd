#include "tools/replace_file_whole.h"

#include <windows.h>

#include <fstream>

#include "platform/windows/wide_text.h"

namespace ws {

namespace {

std::string systemText(DWORD nError) {
  wchar_t* pText = nullptr;
  const DWORD nLength = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, nError, 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
  std::string cText = nLength ? utf8FromWide({pText, nLength}) : "error " + std::to_string(nError);
  if (pText) LocalFree(pText);
  while (!cText.empty() && (cText.back() == '\n' || cText.back() == '\r' || cText.back() == ' '))
    cText.pop_back();
  return cText;
}

}  // namespace

std::string replaceFileWhole(const std::filesystem::path& target, const std::string& cText) {
  // Beside the target, so that the move stays within one volume; a name a
  // collector does not read (it takes *.prom only).
  std::filesystem::path part = target;
  part += "." + std::to_string(GetCurrentProcessId()) + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file.write(cText.data(), static_cast<std::streamsize>(cText.size()));
    file.flush();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      return part.string() + ": cannot write";
    }
  }
  if (MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  const DWORD nError = GetLastError();
  DeleteFileW(part.c_str());
  return target.string() + ": " + systemText(nError);
}

}  // namespace ws
