// probe_host NAME...: for each name, one line with what the probe makes of
// it: the address GETHOSTBYNAME gives and whether ISINTERNET's rule counts
// it as reachable. Run under a hosts file that a test lays out.

#include <cstdio>

#include "net/internet_probe.h"

int main(int argc, char** argv) {
  for (int n = 1; n < argc; ++n) {
    ws::WSASTARTUP();
    const std::string cAddress = ws::GETHOSTBYNAME(argv[n]);
    ws::WSACLEANUP();
    std::printf("%s %s %s\n", argv[n], cAddress.c_str(),
                ws::isInternetVia(argv[n]) ? "reachable" : "unreachable");
  }
  return 0;
}
