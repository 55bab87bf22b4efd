#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ws {

// Stand-in for the socket library: its start-up and shut-down, which are
// counted, and its host-name look-up, which works only while the library is
// started, as the program expects of it.

inline constexpr int kSocketSystemNotReady = 10091;
inline constexpr int kSocketVersionNotSupported = 10092;
inline constexpr int kSocketNotInitialised = 10093;

// The four bytes of an IPv4 address in network order.
using Ipv4Address = std::array<std::uint8_t, 4>;

// Starts the library for the requested version word (low byte major, high
// byte minor). Returns 0 and counts one start, or an error code and counts
// nothing.
int socketLibraryStart(std::uint16_t nVersion);
// Takes one start back. Returns 0, or kSocketNotInitialised when no start is left.
int socketLibraryStop();
// The starts not yet taken back.
int socketLibraryStarts();

// The first IPv4 address the system resolver (hosts file, then DNS) gives for
// the host name, in the resolver's own order (gethostbyname's, unsorted), or nothing when it gives
// none or the library is not started. Names under the reserved "invalid" domain are answered "none"
// at once and never leave the machine; so are the empty name and names holding a NUL.
std::optional<Ipv4Address> resolveIpv4(std::string_view cHost);

// While one lives, every start fails with kSocketSystemNotReady: the seam
// that lets a test follow the path of a library that cannot start.
class SocketStartFailure {
 public:
  SocketStartFailure();
  ~SocketStartFailure();
  SocketStartFailure(const SocketStartFailure&) = delete;
  SocketStartFailure& operator=(const SocketStartFailure&) = delete;

 private:
  bool lPrevious;
};

}  // namespace ws
