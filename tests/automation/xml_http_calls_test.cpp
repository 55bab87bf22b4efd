/*
 * Checks the rules on arguments and call order by calling a bare HttpRequestObject by name, with
 * no test service started. A refusal shows in two places: the call itself returns
 * DISP_E_EXCEPTION, and the particular cause is read from excep.scode right after it, before
 * another call replaces it. The tests that expect open to succeed need no listener at kUrl, since
 * open alone does not connect.
 */
#include <gtest/gtest.h>

#include "tests/automation/xml_http_fixture.h"

// Calls the request object refuses before anything reaches the network.

namespace ws {
namespace {

constexpr char kUrl[] = "https://localhost:1/x";

Variant text(std::u16string_view cText) {
  return Variant::ofBstr(std::u16string(cText));
}

TEST(HttpRequestCalls, openRefusesWhatItCannotServe) {
  struct Case {
    // Written in the order a script would write them; HttpRequestObject::call reverses them before
    // invoke.
    std::vector<Variant> aArgs;
    HRESULT nStatus;
  };
  const Case cases[] = {
      {{text(u"POST"), text(wide(kUrl))}, E_NOTIMPL},  // asynchronous by default
      {{text(u"POST"), text(wide(kUrl)), Variant::ofBool(true)}, E_NOTIMPL},
      {{text(u"POST"), text(wide(kUrl)), text(u"no")}, E_INVALIDARG},
      {{text(u"PO ST"), text(wide(kUrl)), Variant::ofBool(false)}, E_INVALIDARG},
      {{text(u""), text(wide(kUrl)), Variant::ofBool(false)}, E_INVALIDARG},
      {{Variant::ofInteger(VT_I4, 1), text(wide(kUrl)), Variant::ofBool(false)}, E_INVALIDARG},
      {{text(u"POST"), text(u"ftp://localhost/x"), Variant::ofBool(false)}, E_INVALIDARG},
      {{text(u"POST"), text(u"no url at all"), Variant::ofBool(false)}, E_INVALIDARG},
      {{text(u"POST"), text(u"https:///x"), Variant::ofBool(false)}, E_INVALIDARG},
      {{text(u"POST"), Variant(), Variant::ofBool(false)}, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    // A new object per case, so that no case depends on what an earlier open left behind.
    HttpRequestObject request;
    EXPECT_EQ(request.call(u"open", c.aArgs), DISP_E_EXCEPTION);
    EXPECT_EQ(request.excep.scode, c.nStatus) << request.description();
    EXPECT_TRUE(request.description().starts_with("open: ")) << request.description();
  }
}

// A zero of either integer type counts as False; the text "no" in the test above is not converted
// and is refused.
TEST(HttpRequestCalls, openTakesTheSynchronousSwitchAsLogicalOrNumber) {
  const Variant aSwitches[] = {Variant::ofBool(false), Variant::ofInteger(VT_I4, 0),
                               Variant::ofInteger(VT_I2, 0)};
  for (const Variant& vSwitch : aSwitches) {
    HttpRequestObject request;
    EXPECT_EQ(request.call(u"open", {text(u"POST"), text(wide(kUrl)), vSwitch}), S_OK)
        << request.description();
  }
}

TEST(HttpRequestCalls, headersAndSendNeedAnOpenRequest) {
  HttpRequestObject request;
  EXPECT_EQ(request.setHeader(u"a", u"b"), DISP_E_EXCEPTION);
  EXPECT_EQ(request.excep.scode, E_UNEXPECTED);
  EXPECT_EQ(request.send(u""), DISP_E_EXCEPTION);
  EXPECT_EQ(request.excep.scode, E_UNEXPECTED);
  // Reading the text too early is no error: the helper itself expects S_OK, and the value is
  // simply empty.
  EXPECT_EQ(request.responseText().vt, VT_EMPTY);
}

TEST(HttpRequestCalls, headerThatWouldBreakTheRequestIsRefused) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"x-a", u"one\r\nInjected: yes"},
      {u"x-a", u"one\ntwo"},
      {u"x a", u"one"},
      {u"", u"one"},
      {u"x:a", u"one"},
      // The framing and coding lines are the object's own: a second Host or
      // Content-Length would let a caller smuggle a request.
      {u"Host", u"elsewhere.example"},
      {u"content-length", u"0"},
      {u"Transfer-Encoding", u"chunked"},
      {u"Connection", u"keep-alive"},
      {u"Accept-Encoding", u"gzip"},
  };
  for (const auto& [cName, cValue] : cases) {
    HttpRequestObject request;
    // Without a successful open, setHeader would fail with E_UNEXPECTED and the header check would
    // never be reached.
    ASSERT_EQ(request.open(kUrl), S_OK);
    EXPECT_EQ(request.setHeader(cName, cValue), DISP_E_EXCEPTION) << narrow(cName);
    EXPECT_EQ(request.excep.scode, E_INVALIDARG);
  }
}

TEST(HttpRequestCalls, bodyMustBeText) {
  HttpRequestObject request;
  ASSERT_EQ(request.open(kUrl), S_OK);
  EXPECT_EQ(request.call(u"send", {Variant::ofInteger(VT_I4, 5)}), DISP_E_EXCEPTION);
  EXPECT_EQ(request.excep.scode, E_INVALIDARG);
}

TEST(HttpRequestCalls, membersAreFoundInAnyLetterCase) {
  HttpRequestObject request;
  EXPECT_EQ(request.call(u"OPEN", {text(u"POST"), text(wide(kUrl)), Variant::ofBool(false)}), S_OK);
  EXPECT_EQ(request.call(u"SETREQUESTHEADER", {text(u"a"), text(u"b")}), S_OK);
  Variant vText;
  EXPECT_EQ(request.call(u"RESPONSETEXT", {}, &vText), S_OK);
  // Before an answer the status is refused, as the system's object refuses it.
  EXPECT_EQ(request.call(u"STATUS", {}), DISP_E_EXCEPTION);
  EXPECT_EQ(request.excep.scode, E_FAIL);
  // The name lookup fails here, so call returns before it clears excep, which still holds the
  // E_FAIL of the STATUS call.
  EXPECT_EQ(request.call(u"statusText", {}), DISP_E_UNKNOWNNAME);
}

}  // namespace
}  // namespace ws
