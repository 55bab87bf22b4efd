#include "net/internet_probe.h"

#include <cstdio>

#include "platform/resolver.h"

namespace ws {

namespace {

constexpr std::string_view kNoAddress = "0.0.0.0";
constexpr std::uint16_t kSocketVersion11 = 0x0101;

// Holds the socket library started for one probe. Only a start that worked is
// taken back: stopping after a failed start would take back somebody else's.
class SocketLibraryUse {
 public:
  SocketLibraryUse() : lStarted(WSASTARTUP() == 0) {}
  ~SocketLibraryUse() {
    if (lStarted) WSACLEANUP();
  }
  SocketLibraryUse(const SocketLibraryUse&) = delete;
  SocketLibraryUse& operator=(const SocketLibraryUse&) = delete;

 private:
  bool lStarted;
};

}  // namespace

bool ISINTERNET() {
  return isInternetVia(probeHost());
}

bool isInternetVia(std::string_view cHost) {
  std::string cAddress;
  {
    SocketLibraryUse library;
    cAddress = GETHOSTBYNAME(cHost);
  }
  return cAddress != kNoAddress;
}

int WSASTARTUP() {
  return socketLibraryStart(kSocketVersion11);
}

int WSACLEANUP() {
  return socketLibraryStop();
}

std::string GETHOSTBYNAME(std::string_view cHost) {
  const auto address = resolveIpv4(cHost);
  if (!address) return std::string(kNoAddress);
  char cText[16];
  std::snprintf(cText, sizeof cText, "%i.%i.%i.%i", (*address)[0], (*address)[1], (*address)[2],
                (*address)[3]);
  return cText;
}

}  // namespace ws
