#include "platform/resolver.h"

#include <winsock2.h>

#include <string>

#include "platform/host_name_rules.h"
#include "platform/socket_starts.h"

namespace ws {

int socketLibraryStart(std::uint16_t nVersion) {
  if (socketStartsFail()) return kSocketSystemNotReady;
  WSADATA data{};
  const int nError = WSAStartup(nVersion, &data);
  if (nError != 0) return nError;
  ++socketStartCount();
  return 0;
}

int socketLibraryStop() {
  if (socketStartCount().load() <= 0 || WSACleanup() != 0) return kSocketNotInitialised;
  --socketStartCount();
  return 0;
}

std::optional<Ipv4Address> resolveIpv4(std::string_view cHost) {
  if (socketStartCount().load() <= 0) return std::nullopt;
  if (!isForTheResolver(cHost)) return std::nullopt;
  // gethostbyname gives IPv4 only, in the resolver's own order; its answer
  // lives in Winsock's per-thread buffer and is copied out at once.
  const std::string cName(cHost);
  const hostent* pFound = gethostbyname(cName.c_str());
  return firstIpv4Of(pFound, AF_INET);
}

}  // namespace ws
