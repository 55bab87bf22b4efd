#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "net/curl_handle.h"
#include "testing/https_test_service.h"
#include "tests/support/scoped_cert_file.h"

namespace ws {

// The account the tests' service expects; 19 bytes of credentials, so the
// token ends in "==".
inline const ServiceAccount kTestAccount{"tester", "Pruebas-2026"};
inline const std::string kTestToken = "dGVzdGVyOlBydWViYXMtMjAyNg==";
// The compact body written for that account in 2026.
inline const std::string kTestBody = R"({"ano":"2026","usua":"tester","pass":"Pruebas-2026"})";

// A query's request as the service saw it: a POST of cBody to the service path.
inline void expectQueryPost(const RecordedRequest& request, const std::string& cBody) {
  EXPECT_EQ(request.cMethod, "POST");
  EXPECT_EQ(request.cTarget, "/factura/ws_msvc.php");
  EXPECT_EQ(request.cBody, cBody);
}

inline Value queryHeaderLines() {
  return Value::array({Value::string("Authorization: Basic " + kTestToken),
                       Value::string("Content-Type: application/json"),
                       Value::string("cache-control: no-cache")});
}

// Sets up a transfer the way the service query does.
inline void configureQuery(CurlHandle& handle, const std::string& cUrl) {
  handle.setUrl(cUrl);
  handle.setupDownloadBuffer();
  handle.setPeerVerification(Value::integer(1));
  handle.followTransportPolicy(transportPolicy());
  handle.setPostBody(kTestBody);
  handle.setRequestMethod("POST");
  handle.setHeaderLines(queryHeaderLines());
}

inline HttpsTestServiceOptions serviceOptions() {
  HttpsTestServiceOptions options;
  options.account = kTestAccount;
  return options;
}

// A test with the service running and its authority trusted through SSL_CERT_FILE.
class CurlOverService : public ::testing::Test {
 protected:
  explicit CurlOverService(HttpsTestServiceOptions options = serviceOptions())
      : service(std::move(options)), trust(service.caFile().string()) {}

  HttpsTestService service;
  ScopedCertFile trust;
};

}  // namespace ws
