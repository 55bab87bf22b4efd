#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/resolver.h"

namespace ws {

// The reserved top-level domain "invalid" never resolves anywhere, so the
// resolvers of both systems answer it themselves instead of asking a name
// server.
inline bool isUnderInvalidDomain(std::string_view cHost) {
  if (cHost.ends_with('.')) cHost.remove_suffix(1);
  constexpr std::string_view kInvalid = "invalid";
  if (cHost.size() < kInvalid.size()) return false;
  const std::string_view cLast = cHost.substr(cHost.size() - kInvalid.size());
  const bool lSameLabel =
      std::equal(cLast.begin(), cLast.end(), kInvalid.begin(),
                 [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return lSameLabel &&
         (cHost.size() == kInvalid.size() || cHost[cHost.size() - kInvalid.size() - 1] == '.');
}

// Whether a name goes to the system's resolver at all: the empty name, one
// holding a NUL and the "invalid" domain are answered "none" at once.
inline bool isForTheResolver(std::string_view cHost) {
  return !cHost.empty() && cHost.find('\0') == std::string_view::npos &&
         !isUnderInvalidDomain(cHost);
}

// The first IPv4 address of a resolver's answer (either system's hostent;
// nAfInet is that system's AF_INET), or none.
template <class HostEntry>
std::optional<Ipv4Address> firstIpv4Of(const HostEntry* pFound, int nAfInet) {
  if (!pFound || pFound->h_addrtype != nAfInet || pFound->h_length != 4 || !pFound->h_addr_list ||
      !pFound->h_addr_list[0])
    return std::nullopt;
  Ipv4Address bytes;
  std::memcpy(bytes.data(), pFound->h_addr_list[0], bytes.size());
  return bytes;
}

}  // namespace ws
