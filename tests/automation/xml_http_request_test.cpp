/*
 * Sends real requests to the loopback HTTPS service and checks both ends: what the service
 * recorded, and what the caller gets back as result, exception details and responseText. Most
 * tests queue a scripted reply, open, send and then read. The fixture's tests trust the service's
 * authority, while the HttpRequestTrust tests set up trust themselves in order to break it. Failed
 * transfers must also leave no text behind.
 */
#include "automation/xml_http_request.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>

#include "net/arriving_body.h"
#include "net/transport_policy.h"
#include "platform/event_guard.h"
#include "runtime/protected_section.h"
#include "tests/automation/xml_http_fixture.h"

namespace ws {
namespace {

TEST_F(HttpRequestOverService, headersReachTheWireAsSetAndInOrder) {
  ASSERT_EQ(request.open(service.url()), S_OK);
  ASSERT_EQ(request.setHeader(u"cache-control", u"no-cache"), S_OK);
  ASSERT_EQ(request.setHeader(u"content-type", u"application/json"), S_OK);
  ASSERT_EQ(request.setHeader(u"X-Trace", u"a"), S_OK);
  ASSERT_EQ(request.setHeader(u"x-trace", u"b"), S_OK);  // joins the first
  ASSERT_EQ(request.send(u"{}"), S_OK) << request.description();

  ASSERT_EQ(service.requests().size(), 1u);
  const RecordedRequest recorded = service.requests().front();
  EXPECT_EQ(recorded.cMethod, "POST");
  EXPECT_EQ(recorded.cTarget, HttpsTestService::kServicePath);
  const std::ptrdiff_t nCache = recorded.lineIndex("cache-control: no-cache");
  const std::ptrdiff_t nType = recorded.lineIndex("content-type: application/json");
  // The second value is joined to the first under the spelling used first, so X-Trace stays and
  // x-trace does not appear.
  const std::ptrdiff_t nTrace = recorded.lineIndex("X-Trace: a, b");
  EXPECT_GE(nCache, 0);
  // Adjacent line numbers prove both the order and that the object puts no line of its own in
  // between.
  EXPECT_EQ(nType, nCache + 1);
  EXPECT_EQ(nTrace, nType + 1);
  EXPECT_EQ(recorded.headerCount("content-type"), 1);
  EXPECT_EQ(recorded.headerCount("x-trace"), 1);
}

TEST_F(HttpRequestOverService, textBodyGoesAsUtf8Exactly) {
  ASSERT_EQ(request.open(service.url()), S_OK);
  ASSERT_EQ(request.send(u"{\"usua\":\"Pe\u00F1a\",\"n\":1}"), S_OK) << request.description();
  ASSERT_EQ(service.requests().size(), 1u);
  // The n with tilde, U+00F1, becomes the bytes C3 B1. The expected text is split after them
  // because the following "a" would otherwise be read as part of the hex escape.
  EXPECT_EQ(service.requests().front().cBody,
            "{\"usua\":\"Pe\xC3\xB1"
            "a\",\"n\":1}");
}

TEST_F(HttpRequestOverService, sendWithoutBodySendsNone) {
  ASSERT_EQ(request.open(service.url(), "GET"), S_OK);
  // Called by name with no arguments, since the send helper always passes a string, even if an
  // empty one.
  ASSERT_EQ(request.call(u"send", {}), S_OK) << request.description();
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests().front().cMethod, "GET");
  EXPECT_EQ(service.requests().front().cBody, "");
}

TEST_F(HttpRequestOverService, responseTextIsTheBodyWhateverTheStatus) {
  struct Case {
    ScriptedReply reply;
    std::u16string cText;
  };
  // Covers the choice of character set too. With none named, the bytes C3 B1 are read as UTF-8;
  // with ISO-8859-1 the single byte F1 gives the same letter; a name in quotes is understood as
  // well.
  const Case cases[] = {
      {{200, "application/json", R"({"ok":1})", ReplyFault::None}, uR"({"ok":1})"},
      {{404, "text/html", "<p>missing</p>", ReplyFault::None}, u"<p>missing</p>"},
      {{500, "application/json", R"({"error":"x"})", ReplyFault::None}, uR"({"error":"x"})"},
      {{401, "application/json", R"({"auth":0})", ReplyFault::None}, uR"({"auth":0})"},
      {{200, "application/json", "", ReplyFault::None}, u""},
      {{200, "application/json",
        "Pe\xC3\xB1"
        "a",
        ReplyFault::None},
       u"Pe\u00F1a"},
      {{200, "text/plain; charset=ISO-8859-1",
        "Pe\xF1"
        "a",
        ReplyFault::None},
       u"Pe\u00F1a"},
      {{200, "text/plain; charset=\"utf-8\"", "\xE2\x82\xAC", ReplyFault::None}, u"\u20AC"},
  };
  for (const Case& c : cases) {
    service.queueReply(c.reply);
    // The same object is opened again for the next case, so an earlier answer must not show
    // through in a later text.
    ASSERT_EQ(request.open(service.url()), S_OK);
    ASSERT_EQ(request.send(u"{}"), S_OK) << c.reply.nStatus << " " << request.description();
    const Variant vText = request.responseText();
    EXPECT_EQ(vText.vt, VT_BSTR);
    EXPECT_EQ(vText.bstrText(), c.cText) << c.reply.nStatus << " " << c.reply.cBody;
  }
}

// What a decoder listening to the send sees: every report is the body so far
// (a byte-order mark included), growing to the whole body, and the text
// handed over at the end is the very text responseText gives when the body
// is well-formed UTF-8.
class BodyRecorder final : public ArrivingBodyListener {
 public:
  void bodySoFar(std::string_view cBodySoFar, std::int64_t nAnnouncedBytes) override {
    // Copied, because the test compares the reports after the send is over.
    aReports.emplace_back(cBodySoFar);
    aAnnounced.push_back(nAnnouncedBytes);
  }
  // Kept as a view on purpose: the test compares its address with that of responseText, and a copy
  // would have another address.
  void bodyHandedOver(std::string_view cReplyText) override { cHandedOver = cReplyText; }
  std::vector<std::string> aReports;
  std::vector<std::int64_t> aAnnounced;
  std::string_view cHandedOver;
};

TEST_F(HttpRequestOverService, aListenerSeesTheBodyGrowAndIsHandedTheResponseTextsOwnBytes) {
  std::string cBody = "[";
  // Two million bytes, so that the body arrives in several pieces and there is growth to observe.
  while (cBody.size() < 2'000'000)
    cBody += R"({"cliente":"Pe\u00f1a )"
             "\xC3\x91"
             R"(","importe":12.5},)";
  cBody += "0]";
  // The first kind of reply announces its length; the second ends when the connection closes, so
  // its length is unknown in advance.
  for (const ReplyFault fault : {ReplyFault::None, ReplyFault::CloseDelimited})
    for (const std::string_view cMark : {"", "\xEF\xBB\xBF"}) {
      service.queueReply({200, "application/json", std::string(cMark) + cBody, fault});
      ASSERT_EQ(request.open(service.url()), S_OK);
      // Not passed to send: it is enough that the recorder exists while the send runs.
      BodyRecorder recorder;
      ASSERT_EQ(request.send(u"{}"), S_OK) << request.description();
      ASSERT_GT(recorder.aReports.size(), 1u) << "the body came in pieces";
      for (std::size_t i = 0; i < recorder.aReports.size(); ++i) {
        const std::string& cReport = recorder.aReports[i];
        // Compares with the start of the full body, so a report with lost, repeated or reordered
        // bytes fails at its index.
        ASSERT_EQ(cReport, (std::string(cMark) + cBody).substr(0, cReport.size())) << i;
        if (i > 0) {
          ASSERT_GE(cReport.size(), recorder.aReports[i - 1].size()) << i;
        }
      }
      EXPECT_EQ(recorder.aReports.back(), std::string(cMark) + cBody);
      // The announced length counts the bytes on the wire, including the three of the byte-order
      // mark; -1 stands for a length not announced.
      const std::int64_t nAnnounced =
          fault == ReplyFault::None ? static_cast<std::int64_t>(recorder.aReports.back().size())
                                    : -1;
      EXPECT_EQ(recorder.aAnnounced.back(), nAnnounced);
      const Variant vText = request.responseText();
      ASSERT_TRUE(vText.uUtf8Text.isString());
      const std::string_view cText = vText.uUtf8Text.str();
      // Equal addresses show that the listener and the caller share one buffer, so positions a
      // decoder noted during the send still fit the text.
      EXPECT_EQ(cText.data(), recorder.cHandedOver.data());
      // The expected text is the body without the mark, which the reports above still contained.
      EXPECT_EQ(cText, cBody);
    }
}

TEST_F(HttpRequestOverService, brokenAnswerFailsTheSendAndLeavesNoText) {
  const ReplyFault faults[] = {ReplyFault::CutBodyShort, ReplyFault::CloseWithoutReply};
  for (const ReplyFault fault : faults) {
    service.queueReply({200, "application/json", R"({"long":"enough to cut"})", fault});
    ASSERT_EQ(request.open(service.url()), S_OK);
    EXPECT_EQ(request.send(u"{}"), DISP_E_EXCEPTION) << static_cast<int>(fault);
    EXPECT_EQ(request.excep.scode, INET_E_DOWNLOAD_FAILURE);
    // In the exception details an error is given either as wCode or as scode, so wCode must be
    // zero for scode to count.
    EXPECT_EQ(request.excep.wCode, 0);
    EXPECT_EQ(request.excep.bstrSource, u"XMLHTTP");
    EXPECT_TRUE(request.description().starts_with("Transfer failed: ")) << request.description();
    EXPECT_EQ(request.responseText().vt, VT_EMPTY);
  }
}

TEST_F(HttpRequestOverService, stalledAnswerFailsAtTheStallLimit) {
  // Starts from the policy in force and shortens just the stall window, so the test waits 300 ms
  // per case; the scoped object limits the change to this test.
  TransportPolicy policy = transportPolicy();
  policy.nStallWindow = std::chrono::milliseconds(300);
  const ScopedTransportPolicy shortWindow(policy);
  const ReplyFault faults[] = {ReplyFault::StallBeforeReply, ReplyFault::StallInBody};
  for (const ReplyFault fault : faults) {
    service.queueReply({200, "application/json", R"({"half":"of this arrives"})", fault});
    ASSERT_EQ(request.open(service.url()), S_OK);
    EXPECT_EQ(request.send(u"{}"), DISP_E_EXCEPTION);
    EXPECT_EQ(request.excep.scode, INET_E_CONNECTION_TIMEOUT);
    // The 0.3 s is the window set above. The second case sends part of its body, but that is far
    // below 1024 bytes, so it counts as stalled too.
    EXPECT_EQ(request.description(),
              "Request timed out: fewer than 1024 bytes of the answer in 0.3 s");
    EXPECT_EQ(request.responseText().vt, VT_EMPTY);
  }
}

TEST_F(HttpRequestOverService, breakRaisedByAnEventHandlerEndsTheWaitingSend) {
  service.queueReply({200, "application/json", "{}", ReplyFault::StallBeforeReply});
  ASSERT_EQ(request.open(service.url()), S_OK);
  // The timer fires about 50 ms into the send, which works only if the waiting send keeps
  // processing events. guardEvent is the boundary around the handler's BREAK, and the value has to
  // travel from there to the section around the send.
  QTimer::singleShot(50, [] { guardEvent([] { BREAK(Value::string("left")); }); });
  const std::optional<Value> uBroken = protectedSection([&] { request.send(u"{}"); });
  // Empty would mean that the send came back normally and the break was lost.
  ASSERT_TRUE(uBroken);
  EXPECT_EQ(*uBroken, Value::string("left"));
  EXPECT_EQ(request.responseText().vt, VT_EMPTY);
}

TEST(HttpRequestTrust, authorityNotTrustedFailsTheHandshake) {
  HttpsTestService service;
  // No extra authority is trusted here, which is why this test does not use the fixture.
  const ScopedCertFile noExtraTrust(std::nullopt);
  HttpRequestObject request;
  ASSERT_EQ(request.open(service.url()), S_OK);
  EXPECT_EQ(request.send(u"{}"), DISP_E_EXCEPTION);
  EXPECT_EQ(request.excep.scode, INET_E_INVALID_CERTIFICATE);
  EXPECT_TRUE(request.description().starts_with("TLS handshake failed: ")) << request.description();
  // The handshake fails before the request is written, so neither headers nor body leave the
  // client.
  EXPECT_TRUE(service.requests().empty());
}

TEST(HttpRequestTrust, certificateForAnotherHostFailsTheHandshake) {
  HttpsTestServiceOptions options;
  options.aCertificateNames = {"service.example"};
  HttpsTestService service(options);
  // The authority is trusted, which leaves the host name as the one reason to refuse.
  const ScopedCertFile trust(service.caFile().string());
  HttpRequestObject request;
  ASSERT_EQ(request.open(service.url()), S_OK);
  EXPECT_EQ(request.send(u"{}"), DISP_E_EXCEPTION);
  EXPECT_EQ(request.excep.scode, INET_E_INVALID_CERTIFICATE);
  // The code is the same as for an unknown authority; the description is what tells the two apart.
  EXPECT_NE(request.description().find("host name"), std::string::npos) << request.description();
  EXPECT_TRUE(service.requests().empty());
}

TEST(HttpRequestTransfer, refusedConnectionNamesTheCause) {
  std::uint16_t nClosedPort = 0;
  {
    // Started merely to be given a port that was free a moment ago; the inner scope stops it
    // before the request is made.
    HttpsTestService gone;  // its port is free again once it has stopped
    nClosedPort = gone.port();
  }
  HttpRequestObject request;
  ASSERT_EQ(request.open("https://localhost:" + std::to_string(nClosedPort) + "/x"), S_OK);
  EXPECT_EQ(request.send(u"{}"), DISP_E_EXCEPTION);
  EXPECT_EQ(request.excep.scode, INET_E_CANNOT_CONNECT);
  EXPECT_TRUE(request.description().starts_with("Connection refused")) << request.description();
  EXPECT_EQ(request.responseText().vt, VT_EMPTY);
}

}  // namespace
}  // namespace ws
