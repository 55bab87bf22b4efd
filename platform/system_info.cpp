/*
 * Gathers facts about the machine from the kernel and the file system. osVersion fetches the raw
 * texts and hands them to parseOsVersion, which works on its arguments alone and so can be run on
 * any sample text. A fact that cannot be read comes back as zero or empty, not as an error.
 */
#include "platform/system_info.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ws {

namespace {

std::string fileText(const char* cPath) {
  std::ifstream in(cPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One value of an os-release file: KEY=value, the value maybe quoted.
std::string osReleaseValue(std::string_view cText, std::string_view cKey) {
  while (!cText.empty()) {
    const auto nEnd = cText.find('\n');
    std::string_view cLine = cText.substr(0, nEnd);
    cText.remove_prefix(nEnd == std::string_view::npos ? cText.size() : nEnd + 1);
    // The length test keeps the index inside the line, and the "=" test makes the key match whole:
    // NAME does not take a line that starts with NAME_X=.
    if (cLine.size() <= cKey.size() || !cLine.starts_with(cKey) || cLine[cKey.size()] != '=')
      continue;
    std::string_view cValue = cLine.substr(cKey.size() + 1);
    // Two characters at least, so that a lone quote is not taken for both its own opening and
    // closing one.
    if (cValue.size() >= 2 && (cValue.front() == '"' || cValue.front() == '\'') &&
        cValue.back() == cValue.front())
      cValue = cValue.substr(1, cValue.size() - 2);
    return std::string(cValue);
  }
  return {};
}

// Reads a number at the front of cText and removes it; 0 when there is none.
int takeNumber(std::string_view& cText) {
  int nValue = 0;
  const auto [pEnd, error] = std::from_chars(cText.data(), cText.data() + cText.size(), nValue);
  // Text without a leading number, or with one too large for int, stays in cText unread.
  if (error != std::errc()) return 0;
  cText.remove_prefix(static_cast<std::size_t>(pEnd - cText.data()));
  return nValue;
}

}  // namespace

OsVersion parseOsVersion(std::string_view cSystem, std::string_view cRelease,
                         std::string_view cOsReleaseText) {
  OsVersion version;
  version.cSystem = cSystem;
  version.cName = osReleaseValue(cOsReleaseText, "PRETTY_NAME");
  if (version.cName.empty()) version.cName = osReleaseValue(cOsReleaseText, "NAME");

  version.nMajor = takeNumber(cRelease);
  // Stops at the first part not led by a dot, so "6.8-rc1" gives 6 and 8, leaves the build at 0
  // and keeps "-rc1" as the rest.
  for (int* pNumber : {&version.nMinor, &version.nBuild}) {
    if (!cRelease.starts_with('.')) break;
    cRelease.remove_prefix(1);
    *pNumber = takeNumber(cRelease);
  }
  version.cServicePack = cRelease;
  return version;
}

OsVersion osVersion() {
  utsname names{};
  if (uname(&names) != 0) return {};
  std::string cOsRelease = fileText("/etc/os-release");
  if (cOsRelease.empty()) cOsRelease = fileText("/usr/lib/os-release");
  return parseOsVersion(names.sysname, names.release, cOsRelease);
}

std::uint64_t physicalMemoryBytes() {
  struct sysinfo facts {};
  if (sysinfo(&facts) != 0) return 0;
  // totalram counts units of mem_unit bytes; widening it first keeps the product from overflowing
  // where long has 32 bits.
  return static_cast<std::uint64_t>(facts.totalram) * facts.mem_unit;
}

std::uint64_t fileSizeOf(const std::string& cPath) {
  std::error_code error;
  const auto nSize = std::filesystem::file_size(cPath, error);
  return error ? 0 : static_cast<std::uint64_t>(nSize);
}

}  // namespace ws
