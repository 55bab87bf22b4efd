/*
 * Sends real HTTPS requests through the MSXML2.XMLHTTP wrapper to a local test service and
 * compares what the service recorded with what was asked. The calls follow the order of the query:
 * OPEN, then the headers, then SEND, and RESPONSETEXT last. One test sends the same request
 * through CurlHandle as well, to show that both stacks put the same bytes on the wire. The last
 * test withholds trust in the certificate and checks the failure record instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/service_request.h"
#include "app/tole_auto.h"
#include "automation/automation_status.h"
#include "net/transport_policy.h"
#include "tests/app/tole_auto_fixture.h"
#include "tests/support/curl_test_fixture.h"

// The request object reached through the wrapper, as the service query uses
// it, against the loopback HTTPS service.

namespace ws {
namespace {

using RequestObjectOverService = CurlOverService;

// OPEN and the three SETREQUESTHEADER calls of the query.
TOleAuto& preparedQuery(Value& uHolder, const std::string& cUrl) {
  // The caller's uHolder keeps the object alive; the returned reference points into it and is good
  // only while that value stays unchanged.
  uHolder = CREATEOBJECT("MSXML2.XMLHTTP");
  auto& oHttp = dynamic_cast<TOleAuto&>(uHolder.objectRef());
  // The false asks for a synchronous request, so SEND comes back with the exchange finished and
  // RESPONSETEXT can be read at once.
  const Value aOpen[] = {Value::string("POST"), Value::string(cUrl), Value::logical(false)};
  oHttp.call("OPEN", aOpen);
  const Value aCache[] = {Value::string("cache-control"), Value::string("no-cache")};
  oHttp.call("SETREQUESTHEADER", aCache);
  const Value aType[] = {Value::string("content-type"), Value::string("application/json")};
  oHttp.call("SETREQUESTHEADER", aType);
  const Value aAuth[] = {Value::string("authorization"), Value::string("Basic " + kTestToken)};
  // Position 1 is the header's value, which carries the credentials; marking it keeps it out of
  // the record if the call fails.
  oHttp.call("SETREQUESTHEADER", aAuth, {1});
  return oHttp;
}

TEST_F(RequestObjectOverService, query_sendsLowerCaseHeadersInOrderAndTheExactBody) {
  service.queueReply(
      {200, "application/json", R"({"estado":"ok","nombre":"Pe\u00f1a"})", ReplyFault::None});
  Value uHolder;
  TOleAuto& oHttp = preparedQuery(uHolder, service.url());
  const Value aBody[] = {Value::string(kTestBody)};
  oHttp.call("SEND", aBody, {0});
  EXPECT_EQ(oHttp.call("RESPONSETEXT"), Value::string(R"({"estado":"ok","nombre":"Pe\u00f1a"})"));

  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& request = requests.front();
  expectQueryPost(request, kTestBody);
  // The three headers must stand on consecutive lines in the order they were set: with the first
  // at 4, the others are at 5 and 6. The position is checked for being non-negative first, as the
  // other two are measured from it.
  const std::ptrdiff_t nCache = request.lineIndex("cache-control: no-cache");
  EXPECT_GE(nCache, 0);
  EXPECT_EQ(request.lineIndex("content-type: application/json"), nCache + 1);
  EXPECT_EQ(request.lineIndex("authorization: Basic " + kTestToken), nCache + 2);
  // A count of one rules out a default header sent by the stack beside the one that was set.
  for (const char* cName : {"cache-control", "content-type", "authorization"})
    EXPECT_EQ(request.headerCount(cName), 1) << cName;
}

TEST_F(RequestObjectOverService, replyTextComesAsUtf8) {
  // Here the body holds the real bytes C3 B1, not an escape, and they must arrive unchanged as
  // UTF-8.
  service.queueReply({200, "application/json",
                      "{\"nombre\":\"Pe\xC3\xB1"
                      "a\"}",
                      ReplyFault::None});
  Value uHolder;
  TOleAuto& oHttp = preparedQuery(uHolder, service.url());
  const Value aBody[] = {Value::string(kTestBody)};
  oHttp.call("SEND", aBody, {0});
  EXPECT_EQ(oHttp.call("RESPONSETEXT"), Value::string("{\"nombre\":\"Pe\xC3\xB1"
                                                      "a\"}"));
}

TEST_F(RequestObjectOverService, accentedPassword_reachesTheServiceAsTheSameBytesFromBothStacks) {
  // The year of this date is what appears as "2026" in the body expected below.
  ServiceRequest request = beginServiceRequest(CalendarDate{2026, 5, 4});
  request.CENDPOINT = service.url();
  completeServiceRequest(request, {"tester",
                                   "Pe\xC3\xB1"
                                   "a\xE2\x82\xAC"});
  {
    Value uHolder = CREATEOBJECT("MSXML2.XMLHTTP");
    auto& oHttp = dynamic_cast<TOleAuto&>(uHolder.objectRef());
    const Value aOpen[] = {Value::string("POST"), Value::string(request.CENDPOINT),
                           Value::logical(false)};
    oHttp.call("OPEN", aOpen);
    for (const HeaderField& header : automationHeaders(request)) {
      const Value aHeader[] = {Value::string(header.cName), Value::string(header.cValue)};
      // The loop does not look at which header it sets, so it marks the value as secret for all of
      // them.
      oHttp.call("SETREQUESTHEADER", aHeader, {1});
    }
    const Value aBody[] = {Value::string(request.ENVIAR)};
    oHttp.call("SEND", aBody, {0});
  }
  {
    // The second stack starts from the same request object, so a difference in the recorded bytes
    // can only come from how each stack carries it.
    CurlHandle handle;
    handle.setUrl(request.CENDPOINT);
    handle.setupDownloadBuffer();
    handle.followTransportPolicy(transportPolicy());
    handle.setPostBody(request.ENVIAR);
    handle.setRequestMethod("POST");
    std::vector<Value> aLines;
    for (const std::string& cLine : curlHeaderLines(request))
      aLines.push_back(Value::string(cLine));
    handle.setHeaderLines(Value::array(std::move(aLines)));
    ASSERT_EQ(handle.perform(), CURLE_OK);
  }

  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Base64 of the UTF-8 bytes of "tester:Peña€".
  const std::string cToken = "Basic dGVzdGVyOlBlw7Fh4oKs";
  // The accented letters are expected as raw UTF-8 inside the JSON, C3 B1 and E2 82 AC, and the
  // token is built from those same bytes. A stack that converted to a one-byte code page would
  // differ in both places.
  const std::string cBody =
      "{\"ano\":\"2026\",\"usua\":\"tester\",\"pass\":\"Pe\xC3\xB1"
      "a\xE2\x82\xAC\"}";
  for (const RecordedRequest& recorded : requests) {
    EXPECT_EQ(recorded.cBody, cBody);
    EXPECT_EQ(recorded.header("authorization"), cToken);
  }
}

TEST(RequestObjectTrust, failedSendRaisesTheObjectsExceptionAndLeavesNoReplyText) {
  HttpsTestService service(serviceOptions());
  // With no extra certificate file the service's certificate has no trusted issuer, so the
  // handshake fails before a request can be sent.
  const ScopedCertFile noExtraTrust(std::nullopt);
  Value uHolder;
  TOleAuto& oHttp = preparedQuery(uHolder, service.url());
  const Value aBody[] = {Value::string(kTestBody)};
  const Ref<ErrorRecord> oError = raisedBy([&] { oHttp.call("SEND", aBody, {0}); });

  ASSERT_TRUE(oError);
  expectMemberCallFailure(*oError, DISP_E_EXCEPTION, "SEND");
  EXPECT_EQ(oError->FILENAME, Value::string("XMLHTTP"));
  // The body was the one argument and was marked with {0}, so the record shows the mask in its
  // place.
  EXPECT_EQ(oError->ARGS, Value::array({Value::string("(secret)")}));
  const std::string cDescription(oError->DESCRIPTION.str());
  // Only the start and the end are compared; the reason between them is left open and is printed
  // when a check fails.
  EXPECT_TRUE(cDescription.starts_with("TLS handshake failed: ")) << cDescription;
  EXPECT_TRUE(cDescription.ends_with(" (0x800C0019)")) << cDescription;
  // After a failed send the member can still be read without raising an error, and it gives nil
  // rather than an empty string.
  EXPECT_TRUE(oHttp.call("RESPONSETEXT").isNil());
  // The service recorded nothing, so neither the credentials nor the body reached it.
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace ws
