// One transfer of a body without end through one HTTP stack, under the
// reply size cap, in a process of its own: prints how the transfer ended and
// the process's peak resident memory (VmHWM), for /usr/bin/time -v beside it.
//
//   endless_peak object|curl|wsdiag-object|wsdiag-curl [CAP_MIB]

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/recupera_info_curl.h"
#include "automation/xml_http_exchange.h"
#include "net/curl_handle.h"
#include "net/transport_policy.h"
#include "testing/https_test_service.h"
#include "tools/diagnosis_stacks.h"

namespace {

// Returns the first line of the process status that starts with cName, label and unit included, or
// an empty string when there is none.
std::string statusLine(const char* cName) {
  std::ifstream status("/proc/self/status");
  for (std::string cLine; std::getline(status, cLine);)
    if (cLine.rfind(cName, 0) == 0) return cLine;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: endless_peak object|curl|wsdiag-object|wsdiag-curl [CAP_MIB]\n");
    return 64;
  }
  const std::string cStack = argv[1];
  ws::HttpsTestServiceOptions options;
  // The body has no end, so a transfer can finish only by being stopped, which is what brings the
  // cap into play.
  options.defaultReply = {200, "application/json", "", ws::ReplyFault::Endless};
  ws::HttpsTestService service(options);
  // Set before the first transfer, so that the stacks can find the test service's authority; the 1
  // replaces a value already in the environment.
  setenv("SSL_CERT_FILE", service.caFile().c_str(), 1);

  ws::TransportPolicy policy = ws::transportPolicy();
  // The argument counts MiB: 64 shifted by 20 bits is 67108864 bytes. Without it the policy keeps
  // its own cap.
  if (argc > 2) policy.nMaxReplyBytes = std::strtoull(argv[2], nullptr, 10) << 20;
  // A named object, so that it lasts until main returns and covers the transfer below.
  const ws::ScopedTransportPolicy capped(policy);
  // The resident size before the transfer is the baseline for the VmHWM line printed last; both
  // count the whole process, the test service included.
  std::printf("before: %s\n", statusLine("VmRSS").c_str());

  ws::ServiceRequest request = ws::beginServiceRequest({2026, 12, 14});
  // Replaced before the request is completed and sent, so that it goes to the local service.
  request.CENDPOINT = service.url();
  ws::completeServiceRequest(request, {"tester", "secreto"});

  std::string cOutcome;
  if (cStack == "object") {
    ws::HttpExchangeRequest exchange{"POST", request.CENDPOINT, {}, true, request.ENVIAR};
    const ws::HttpExchangeResult result = ws::exchangeHttp(exchange);
    cOutcome = result.cFailureText.empty() ? "answer" : result.cFailureText;
  } else if (cStack == "curl") {
    ws::CurlHandle handle;
    ws::prepareCurlTransfer(handle, request, ws::curlHeaderArray(request));
    const int nCode = handle.perform();
    cOutcome = nCode == CURLE_OK ? "answer" : handle.policyProblem();
  } else if (cStack == "wsdiag-object" || cStack == "wsdiag-curl") {
    const ws::StackOutcome outcome =
        cStack == "wsdiag-curl" ? ws::sendOverCurl(request) : ws::sendOverRequestObject(request);
    cOutcome = outcome.lAnswered ? "answer" : outcome.cError;
  } else {
    std::fprintf(stderr, "endless_peak: unknown stack %s\n", cStack.c_str());
    return 64;
  }
  // The outcome is told in this text alone: the exit code is 0 whether the transfer was answered
  // or stopped.
  std::printf("%s: %s\n%s\n", cStack.c_str(), cOutcome.c_str(), statusLine("VmHWM").c_str());
  return 0;
}
