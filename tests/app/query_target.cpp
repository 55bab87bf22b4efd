// The endpoint and the probe host of app_tests, in place of the build
// constants of the program.

#include "tests/app/query_target.h"

#include <utility>

#include "app/service_request.h"
#include "net/internet_probe.h"

namespace ws {

namespace {

std::string cEndpoint = "https://localhost:1/factura/ws_msvc.php";
std::string cProbeHost = "localhost";

}  // namespace

std::string serviceEndpoint() {
  return cEndpoint;
}

std::string_view probeHost() {
  return cProbeHost;
}

test::ScopedQueryTarget::ScopedQueryTarget(std::string cNewEndpoint, std::string cNewProbeHost)
    : cOldEndpoint(std::exchange(cEndpoint, std::move(cNewEndpoint))),
      cOldProbeHost(std::exchange(cProbeHost, std::move(cNewProbeHost))) {}

test::ScopedQueryTarget::~ScopedQueryTarget() {
  cEndpoint = std::move(cOldEndpoint);
  cProbeHost = std::move(cOldProbeHost);
}

}  // namespace ws
