#include "platform/resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/module_statics.h"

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

// A host with more addresses and aliases than this is answered "none".
constexpr std::size_t kMaxLookUpBuffer = 1 << 20;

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
  if (!pFound || pFound->h_addrtype != AF_INET || pFound->h_length != 4 || !pFound->h_addr_list ||
      !pFound->h_addr_list[0])
    return std::nullopt;
  Ipv4Address bytes;
  std::memcpy(bytes.data(), pFound->h_addr_list[0], bytes.size());
  return bytes;
}

SocketStartFailure::SocketStartFailure() : lPrevious(lStartsFail.exchange(true)) {}

SocketStartFailure::~SocketStartFailure() {
  lStartsFail = lPrevious;
}

namespace {
// This module's process-wide state, as the error report counts it: the socket library's start
// count.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
