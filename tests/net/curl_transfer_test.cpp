/*
 * Runs whole transfers through CurlHandle against local services and checks the request sent, the
 * reply received and the code returned on failure. A typical test queues a scripted reply,
 * configures a handle for the service's address, performs the transfer and then takes the
 * download. Transport policy and certificate trust come from scoped objects, which must exist
 * before the handle is configured and stay alive through perform. The later tests cover plain
 * HTTP, a closed port and the certificate checks.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "testing/loopback_listener.h"
#include "tests/support/curl_test_fixture.h"

namespace ws {
namespace {

using CurlTransfer = CurlOverService;

TEST_F(CurlTransfer, query_postsCompactBodyWithItsThreeHeaderLinesInOrder) {
  service.queueReply({200, "application/json", R"({"estado":"ok"})", ReplyFault::None});
  CurlHandle handle;
  configureQuery(handle, service.url());

  ASSERT_EQ(handle.perform(), CURLE_OK);
  EXPECT_EQ(handle.takeDownload(), R"({"estado":"ok"})");

  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& request = requests.front();
  expectQueryPost(request, kTestBody);
  const std::ptrdiff_t nAuthorization = request.lineIndex("Authorization: Basic " + kTestToken);
  const std::ptrdiff_t nContentType = request.lineIndex("Content-Type: application/json");
  const std::ptrdiff_t nCacheControl = request.lineIndex("cache-control: no-cache");
  // The three checks form a chain: the first index is not negative and each next one is greater,
  // so all three lines are present as well as in order.
  EXPECT_GE(nAuthorization, 0);
  EXPECT_GT(nContentType, nAuthorization);
  EXPECT_GT(nCacheControl, nContentType);
  // Our Content-Type line takes the place of the one libcurl sends for posted fields.
  EXPECT_EQ(request.headerCount("Content-Type"), 1);
}

TEST_F(CurlTransfer, errorStatusWithJsonBody_isASuccessfulTransferOfThatBody) {
  // HTTP error statuses do not fail the transfer; the caller learns of the refusal from the body,
  // so that body must arrive intact.
  for (const int nStatus : {401, 500}) {
    const std::string cBody = R"({"estado":"error","codigo":)" + std::to_string(nStatus) + "}";
    service.queueReply({nStatus, "application/json", cBody, ReplyFault::None});
    CurlHandle handle;
    configureQuery(handle, service.url());
    EXPECT_EQ(handle.perform(), CURLE_OK) << nStatus;
    EXPECT_EQ(handle.takeDownload(), cBody) << nStatus;
  }
}

TEST_F(CurlTransfer, wrongPassword_bringsTheServiceRefusalAsTheReply) {
  CurlHandle handle;
  configureQuery(handle, service.url());
  // Replaces the body set by configureQuery. No reply is queued, so the refusal is the service's
  // own answer to these credentials.
  handle.setPostBody(R"({"ano":"2026","usua":"tester","pass":"otra"})");
  ASSERT_EQ(handle.perform(), CURLE_OK);
  EXPECT_NE(handle.takeDownload().find(R"("estado":"error")"), std::string::npos);
}

// An answer that announces its length gets room for exactly that at once;
// one framed by the end of the connection grows by half again in 65,536-byte
// steps.
TEST_F(CurlTransfer, downloadBuffer_takesTheAnnouncedLengthOrGrowsInSteps) {
  struct Case {
    std::size_t nBodySize;
    ReplyFault framing;
    std::size_t nCapacity;
  };
  // An empty body leaves the initial 65,536 bytes of room, and one byte more than that gets
  // exactly 65,537. Without an announced length, 140,000 bytes take two growths: half of 65,536
  // rounds up to a whole step, giving 131,072, and half of that is one more step, giving 196,608.
  const Case cases[] = {
      {0, ReplyFault::None, 65536},
      {65536, ReplyFault::None, 65536},
      {65537, ReplyFault::None, 65537},
      {140000, ReplyFault::None, 140000},
      {140000, ReplyFault::CloseDelimited, 196608},
  };
  for (const Case& c : cases) {
    std::string cBody(c.nBodySize, 'x');
    if (!cBody.empty()) cBody.back() = 'z';  // shows the last byte arrives in its place
    service.queueReply({200, "text/plain", cBody, c.framing});
    CurlHandle handle;
    configureQuery(handle, service.url());
    ASSERT_EQ(handle.perform(), CURLE_OK) << c.nBodySize;
    EXPECT_EQ(handle.length(), c.nBodySize);
    EXPECT_EQ(handle.capacity(), c.nCapacity) << c.nBodySize;
    EXPECT_EQ(handle.takeDownload(), cBody) << c.nBodySize;
  }
}

TEST_F(CurlTransfer, brokenAnswer_failsTheTransfer) {
  struct Case {
    ReplyFault fault;
    CURLcode nExpected;
  };
  // Both stalls are expected to end as a callback abort rather than as libcurl's own timeout code,
  // because the stall window is enforced from a callback.
  const Case cases[] = {
      {ReplyFault::CutBodyShort, CURLE_PARTIAL_FILE},
      {ReplyFault::CloseWithoutReply, CURLE_GOT_NOTHING},
      {ReplyFault::StallBeforeReply, CURLE_ABORTED_BY_CALLBACK},
      {ReplyFault::StallInBody, CURLE_ABORTED_BY_CALLBACK},
      {ReplyFault::CloseDelimitedCut, CURLE_PARTIAL_FILE},
  };
  TransportPolicy policy = transportPolicy();
  policy.nStallWindow = std::chrono::milliseconds(500);
  // Needs a name: an unnamed temporary would be destroyed at the end of this statement, before the
  // loop configures any handle.
  const ScopedTransportPolicy shortWindow(policy);
  for (const Case& c : cases) {
    service.queueReply({200, "application/json", R"({"facturas":[1,2,3,4]})", c.fault});
    CurlHandle handle;
    configureQuery(handle, service.url());
    EXPECT_EQ(handle.perform(), c.nExpected) << static_cast<int>(c.fault);
  }
}

TEST_F(CurlTransfer, transferThePolicyStops_failsAndSaysWhy) {
  struct Case {
    ScriptedReply reply;
    std::string cReason;
  };
  // The oversized reply is 2,048 spaces plus two characters, 2,050 bytes against a cap of 1,024,
  // and announces no length, so the cap has to act on the bytes as they arrive. The last body ends
  // in spaces because losing some of them would leave text that still parses; only the absent
  // close notice reveals the cut.
  const Case cases[] = {
      {{200, "application/json", "{}", ReplyFault::None, {"Content-Encoding: gzip"}},
       "content coding \"gzip\""},
      {{200, "application/json", std::string(2048, ' ') + "{}", ReplyFault::CloseDelimited},
       "reply size cap of 1024 bytes"},
      {{200, "application/json", "{}", ReplyFault::StallBeforeReply}, "Request timed out"},
      {{200, "application/json", "{}  ", ReplyFault::CloseDelimitedCut},
       "without the TLS close notice"},
  };
  TransportPolicy policy = transportPolicy();
  policy.nStallWindow = std::chrono::milliseconds(500);
  policy.nMaxReplyBytes = 1024;
  const ScopedTransportPolicy strict(policy);
  for (const Case& c : cases) {
    service.queueReply(c.reply);
    CurlHandle handle;
    configureQuery(handle, service.url());
    // The codes differ from case to case, so only failure is required here and the reason is
    // checked through policyProblem.
    EXPECT_NE(handle.perform(), CURLE_OK) << c.cReason;
    EXPECT_NE(handle.policyProblem().find(c.cReason), std::string::npos) << handle.policyProblem();
  }
}

// Plain HTTP has no close notice: there a body framed by the end of the
// connection is whole when the connection ends, as the request object takes it.
TEST(CurlTransferPlain, closeDelimitedBodyOverPlainHttp_isTheAnswer) {
  LoopbackListener listener;
  listener.start(
      [](int fdClient) {
        char aRequest[4096];
        if (read(fdClient, aRequest, sizeof aRequest) > 0) {
          const std::string_view cAnswer =
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
              R"({"estado":"ok"})";
          [[maybe_unused]] const ssize_t nWritten = write(fdClient, cAnswer.data(), cAnswer.size());
        }
        // The answer carries no Content-Length, so this close is what marks the end of the body;
        // without it the client would go on waiting.
        close(fdClient);
      },
      false);
  CurlHandle handle;
  configureQuery(handle, "http://localhost:" + std::to_string(listener.port()) + "/factura");
  EXPECT_EQ(handle.perform(), CURLE_OK) << handle.policyProblem();
  EXPECT_EQ(handle.takeDownload(), R"({"estado":"ok"})");
}

TEST(CurlTransferRefused, closedPort_failsToConnect) {
  std::string cUrl;
  {
    // The service lives only in this inner block, just long enough to obtain an address. Once it
    // is destroyed nothing is expected to listen on that port, so the connection is refused.
    HttpsTestService departed;
    cUrl = departed.url();
  }
  CurlHandle handle;
  configureQuery(handle, cUrl);
  EXPECT_EQ(handle.perform(), CURLE_COULDNT_CONNECT);
}

TEST(CurlTrust, serviceCertificate_isTrustedOnlyThroughSslCertFile) {
  HttpsTestService service(serviceOptions());
  {
    ScopedCertFile noExtraTrust(std::nullopt);
    CurlHandle handle;
    configureQuery(handle, service.url());
    EXPECT_EQ(handle.perform(), CURLE_PEER_FAILED_VERIFICATION);
  }
  {
    ScopedCertFile trusted(service.caFile().string());
    CurlHandle handle;
    configureQuery(handle, service.url());
    EXPECT_EQ(handle.perform(), CURLE_OK);
    EXPECT_EQ(handle.takeDownload(), "{}");
  }
  // The first attempt fails during the TLS handshake, before any HTTP is sent, so only the trusted
  // attempt is recorded.
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST(CurlTrust, unreadableCertFile_addsNoTrust) {
  HttpsTestService service(serviceOptions());
  ScopedCertFile missing("/nonexistent/ca.pem");
  CurlHandle handle;
  configureQuery(handle, service.url());
  // The unreadable file is reported by this call, but the handle stays usable: perform still runs
  // and then rejects the certificate, so a bad path does not switch verification off.
  EXPECT_EQ(handle.followTransportPolicy(transportPolicy()), CURLE_SSL_CACERT_BADFILE);
  EXPECT_EQ(handle.perform(), CURLE_PEER_FAILED_VERIFICATION);
}

TEST(CurlTrust, hostNameOutsideTheCertificate_failsEvenWithTrustedAuthority) {
  HttpsTestServiceOptions options = serviceOptions();
  options.aCertificateNames = {"localhost"};
  HttpsTestService service(std::move(options));
  ScopedCertFile trusted(service.caFile().string());
  CurlHandle handle;
  // Reaches the same service on the same port by its IP address, which the certificate does not
  // list. The authority is trusted, so the name mismatch alone causes the failure, and libcurl
  // reports it with the same code as an untrusted authority.
  configureQuery(handle, "https://127.0.0.1:" + std::to_string(service.port()) +
                             std::string(HttpsTestService::kServicePath));
  EXPECT_EQ(handle.perform(), CURLE_PEER_FAILED_VERIFICATION);
}

TEST(CurlTrust, peerVerificationSetting_followsItsArgument) {
  HttpsTestService service(serviceOptions());
  ScopedCertFile noExtraTrust(std::nullopt);
  struct Case {
    Value uVerify;
    CURLcode nExpected;
  };
  // With no extra trust in place, success can only mean that verification was turned off. Of these
  // values just logical false and integer 0 do that; nil and the string "0" leave it on, so an
  // unset or wrongly typed setting falls on the strict side.
  const Case cases[] = {
      {Value(), CURLE_PEER_FAILED_VERIFICATION},
      {Value::logical(true), CURLE_PEER_FAILED_VERIFICATION},
      {Value::integer(1), CURLE_PEER_FAILED_VERIFICATION},
      {Value::string("0"), CURLE_PEER_FAILED_VERIFICATION},
      {Value::logical(false), CURLE_OK},
      {Value::integer(0), CURLE_OK},
  };
  for (const Case& c : cases) {
    CurlHandle handle;
    configureQuery(handle, service.url());
    // Comes after configureQuery so that this argument is the last word on verification before the
    // transfer starts.
    handle.setPeerVerification(c.uVerify);
    EXPECT_EQ(handle.perform(), c.nExpected) << c.uVerify.typeLetter() << c.uVerify.asInt64();
  }
}

}  // namespace
}  // namespace ws
