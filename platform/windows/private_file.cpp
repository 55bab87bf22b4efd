#include "platform/private_file.h"

// windows.h first: the shell's headers stand on its definitions.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <system_error>

namespace ws {

namespace {

PrivateFileResult failed(std::string& cError, DWORD nError) {
  cError = std::system_category().message(static_cast<int>(nError));
  return PrivateFileResult::Failed;
}

}  // namespace

// The user's roaming application-data folder (%APPDATA%), where Windows
// programs keep their settings.
std::filesystem::path userConfigFolder() {
  PWSTR pPath = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &pPath))) folder = pPath;
  CoTaskMemFree(pPath);
  return folder;
}

// A file under the user's profile is the user's alone by the folder's
// inherited access list, as mode 0600 makes it on Linux.
PrivateFileResult createPrivateFile(const std::filesystem::path& file, std::string_view cBytes,
                                    std::string& cError) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    cError = error.message();
    return PrivateFileResult::Failed;
  }
  // Written under a temporary name and moved to its own without replacing,
  // which fails rather than replace a file another process made meanwhile.
  const std::filesystem::path temporary =
      file.parent_path() /
      (L"." + file.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()));
  const HANDLE hFile = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return failed(cError, GetLastError());
  bool lWritten = true;
  for (std::size_t nDone = 0; lWritten && nDone < cBytes.size();) {
    DWORD nWrote = 0;
    const DWORD nAsk = static_cast<DWORD>(std::min<std::size_t>(cBytes.size() - nDone, 1 << 20));
    lWritten = WriteFile(hFile, cBytes.data() + nDone, nAsk, &nWrote, nullptr) && nWrote > 0;
    nDone += nWrote;
  }
  lWritten = lWritten && FlushFileBuffers(hFile);
  const DWORD nWriteError = GetLastError();
  CloseHandle(hFile);
  PrivateFileResult result = PrivateFileResult::Created;
  if (!lWritten)
    result = failed(cError, nWriteError);
  else if (!MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH))
    result = GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS
                 ? PrivateFileResult::AlreadyThere
                 : failed(cError, GetLastError());
  DeleteFileW(temporary.c_str());
  return result;
}

}  // namespace ws
