#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ws {

// The machine facts the error report reads: the operating system and its
// version, the physical memory, and file sizes.

// The operating system's name and version, in the shape of a version query:
// major, minor and build numbers and a service-pack text.
struct OsVersion {
  std::string cSystem;  // the kernel's name, "Linux"
  std::string cName;    // the distribution's name, "Debian GNU/Linux 12 (bookworm)"
  int nMajor = 0;       // the kernel release "6.1.0-18-amd64" gives 6, 1 and 0
  int nMinor = 0;
  int nBuild = 0;
  std::string cServicePack;  // and "-18-amd64"
};

// This machine's system and version (uname and os-release).
OsVersion osVersion();
// The version from a kernel name, a kernel release and the text of an
// os-release file.
OsVersion parseOsVersion(std::string_view cSystem, std::string_view cRelease,
                         std::string_view cOsReleaseText);

// True when the program was built for a 64-bit address space.
inline constexpr bool kBuild64Bit = sizeof(void*) == 8;

// The machine's total physical memory in bytes; 0 when the system cannot say.
std::uint64_t physicalMemoryBytes();

// The size of a file in bytes; 0 for a file that cannot be found.
std::uint64_t fileSizeOf(const std::string& cPath);

}  // namespace ws
