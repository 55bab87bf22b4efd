#include "platform/resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host_name_rules.h"
#include "platform/socket_starts.h"

namespace ws {

namespace {

// A host with more addresses and aliases than this is answered "none".
constexpr std::size_t kMaxLookUpBuffer = 1 << 20;

}  // namespace

int socketLibraryStart(std::uint16_t nVersion) {
  if (socketStartsFail()) return kSocketSystemNotReady;
  const int nMajor = nVersion & 0xFF;
  if (nMajor == 0) return kSocketVersionNotSupported;
  ++socketStartCount();
  return 0;
}

int socketLibraryStop() {
  int nNow = socketStartCount().load();
  do {
    if (nNow <= 0) return kSocketNotInitialised;
  } while (!socketStartCount().compare_exchange_weak(nNow, nNow - 1));
  return 0;
}

std::optional<Ipv4Address> resolveIpv4(std::string_view cHost) {
  if (socketStartCount().load() <= 0) return std::nullopt;
  if (!isForTheResolver(cHost)) return std::nullopt;

  // gethostbyname's own order (hosts file lines, then DNS answers as they
  // came); getaddrinfo would sort the addresses by its destination rules.
  std::vector<char> aBuffer(1024);
  hostent entry{};
  hostent* pFound = nullptr;
  int nHostError = 0;
  const std::string cName(cHost);
  while (gethostbyname2_r(cName.c_str(), AF_INET, &entry, aBuffer.data(), aBuffer.size(), &pFound,
                          &nHostError) == ERANGE &&
         aBuffer.size() < kMaxLookUpBuffer)
    aBuffer.resize(aBuffer.size() * 2);
  return firstIpv4Of(pFound, AF_INET);
}

}  // namespace ws
