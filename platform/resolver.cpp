#include "platform/resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace ws {

namespace {

std::atomic<int> nStarts{0};
std::atomic<bool> lStartsFail{false};

// The reserved top-level domain "invalid" never resolves anywhere, so it is
// answered here instead of being sent to a name server.
bool isUnderInvalidDomain(std::string_view cHost) {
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

struct AddrInfoRelease {
  void operator()(addrinfo* pList) const noexcept { freeaddrinfo(pList); }
};

}  // namespace

int socketLibraryStart(std::uint16_t nVersion) {
  if (lStartsFail) return kSocketSystemNotReady;
  const int nMajor = nVersion & 0xFF;
  if (nMajor == 0) return kSocketVersionNotSupported;
  ++nStarts;
  return 0;
}

int socketLibraryStop() {
  int nNow = nStarts.load();
  do {
    if (nNow <= 0) return kSocketNotInitialised;
  } while (!nStarts.compare_exchange_weak(nNow, nNow - 1));
  return 0;
}

int socketLibraryStarts() {
  return nStarts.load();
}

std::optional<Ipv4Address> resolveIpv4(std::string_view cHost) {
  if (nStarts.load() <= 0) return std::nullopt;
  if (cHost.empty() || cHost.find('\0') != std::string_view::npos) return std::nullopt;
  if (isUnderInvalidDomain(cHost)) return std::nullopt;

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* pFound = nullptr;
  if (getaddrinfo(std::string(cHost).c_str(), nullptr, &hints, &pFound) != 0) return std::nullopt;
  const std::unique_ptr<addrinfo, AddrInfoRelease> list(pFound);
  for (const addrinfo* p = list.get(); p; p = p->ai_next) {
    if (p->ai_family != AF_INET || !p->ai_addr) continue;
    const auto* pAddress = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
    Ipv4Address bytes;
    std::memcpy(bytes.data(), &pAddress->sin_addr, bytes.size());
    return bytes;
  }
  return std::nullopt;
}

SocketStartFailure::SocketStartFailure() : lPrevious(lStartsFail.exchange(true)) {}

SocketStartFailure::~SocketStartFailure() {
  lStartsFail = lPrevious;
}

}  // namespace ws
