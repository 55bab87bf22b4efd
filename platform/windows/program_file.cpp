#include "platform/program_file.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace ws {

std::string programFilePath() {
  // Long paths pass MAX_PATH: the buffer grows until the name fits.
  std::wstring cPath(MAX_PATH, L'\0');
  for (;;) {
    const DWORD nLength =
        GetModuleFileNameW(nullptr, cPath.data(), static_cast<DWORD>(cPath.size()));
    if (nLength == 0) return {};
    if (nLength < cPath.size()) return utf8FromWide({cPath.data(), nLength});
    if (cPath.size() >= 32768) return {};
    cPath.resize(cPath.size() * 2);
  }
}

}  // namespace ws
