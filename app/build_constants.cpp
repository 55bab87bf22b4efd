// The constants one executable is built with: the service endpoint and the
// probe host. This file is compiled into each executable on its own (see
// wscheck_build_constants in app/CMakeLists.txt), so that a test build of
// the same code can point at a loopback service while the shipped program
// keeps the values it was built with and reads them from nowhere else.

#include "app/service_request.h"
#include "net/internet_probe.h"

#if !defined(WSCHECK_ENDPOINT) || !defined(WSCHECK_PROBE_HOST)
#error "WSCHECK_ENDPOINT and WSCHECK_PROBE_HOST must be given at build time"
#endif

namespace ws {

std::string serviceEndpoint() {
  return WSCHECK_ENDPOINT;
}

std::string_view probeHost() {
  return WSCHECK_PROBE_HOST;
}

}  // namespace ws
