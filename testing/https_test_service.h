#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/loopback_listener.h"
#include "testing/recorded_request.h"
#include "testing/scripted_reply.h"
#include "testing/service_account.h"
#include "testing/test_certificates.h"

namespace ws {

// How the service misbehaves on every connection before any HTTP, instead of
// serving it.
enum class ConnectionFault {
  None,
  NeverStartTls,     // accepts and stays silent
  PlainHttp,         // answers in plain HTTP on its TLS port
  GarbageHandshake,  // answers the client's hello with bytes that are no TLS
};

struct HttpsTestServiceOptions {
  // The account every request must carry in its credentials and body; with
  // none, every request gets the scripted reply.
  std::optional<ServiceAccount> account;
  // Subject alternative names of the server certificate.
  std::vector<std::string> aCertificateNames{"localhost", "127.0.0.1"};
  ServerCertificate eServerCertificate = ServerCertificate::Issued;
  ConnectionFault eConnectionFault = ConnectionFault::None;
  // 0 picks a free port.
  std::uint16_t nPort = 0;
  // Where the certificate files go; empty means a temporary folder that goes
  // away with the service. With lReuseCertificates, files already there serve
  // again instead of new ones, until the server certificate expires.
  std::filesystem::path certificateFolder;
  bool lReuseCertificates = false;
  // The answer to every request that no queued reply is left for.
  ScriptedReply defaultReply{200, "application/json", "{}", ReplyFault::None};
};

// A real HTTPS service on 127.0.0.1 standing in for the invoicing service:
// a throwaway authority made at start, one connection at a time served on a
// background thread, every request recorded as it came on the wire, and
// answers scripted by the test.
class HttpsTestService {
 public:
  static constexpr std::string_view kServicePath = "/factura/ws_msvc.php";

  // Throws std::runtime_error when the certificates or the socket cannot be set up.
  explicit HttpsTestService(HttpsTestServiceOptions options = {});
  ~HttpsTestService();
  HttpsTestService(const HttpsTestService&) = delete;
  HttpsTestService& operator=(const HttpsTestService&) = delete;

  std::uint16_t port() const { return listener.port(); }
  // https://localhost:PORT followed by cPath.
  std::string url(std::string_view cPath = kServicePath) const;
  // The authority's certificate, for a client to trust.
  std::filesystem::path caFile() const { return certificates.caFile(); }

  // Replies are used in the order queued, one per request.
  void queueReply(ScriptedReply reply);
  std::vector<RecordedRequest> requests() const;
  // Connections accepted so far, served or not.
  int connections() const;

 private:
  void serve(int fdClient);
  ScriptedReply replyFor(const RecordedRequest& request);

  HttpsTestServiceOptions options;
  TestCertificates certificates;
  SSL_CTX* pContext = nullptr;

  mutable std::mutex guard;
  std::deque<ScriptedReply> aQueuedReplies;
  std::vector<RecordedRequest> aRequests;
  int nConnections = 0;

  LoopbackListener listener;
};

}  // namespace ws
