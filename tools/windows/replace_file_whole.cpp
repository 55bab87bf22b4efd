#include "tools/replace_file_whole.h"

#include <windows.h>

#include <fstream>

#include "platform/windows/system_text.h"

namespace ws {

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
  return target.string() + ": " + systemMessageText(nError);
}

}  // namespace ws
