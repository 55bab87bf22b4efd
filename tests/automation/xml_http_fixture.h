/*
 * Lets tests drive an XmlHttpRequest through the path a late-bound caller takes:
 * HttpRequestObject::call looks the name up, passes the arguments to invoke and keeps the
 * exception details. The short helpers open, setHeader, send and responseText all go through it.
 * HttpRequestOverService adds a running loopback service whose authority is trusted while the test
 * lives.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "automation/xml_http_request.h"
#include "testing/https_test_service.h"
#include "tests/support/scoped_cert_file.h"

namespace ws {

// Widens byte by byte, so it is right for ASCII alone; UTF-8 text with accents needs a real
// conversion.
inline std::u16string wide(std::string_view cAscii) {
  return std::u16string(cAscii.begin(), cAscii.end());
}

// For messages and prefix checks: a unit from 0x80 up becomes "?", so the result cannot be turned
// back.
inline std::string narrow(std::u16string_view cText) {
  std::string cBytes;
  for (char16_t cUnit : cText)
    cBytes += cUnit < 0x80 ? static_cast<char>(cUnit) : '?';
  return cBytes;
}

// One HTTP request object, called by name as a late-bound caller does; the
// exception details of the last call stay in excep.
class HttpRequestObject {
 public:
  HRESULT call(std::u16string_view cMember, std::vector<Variant> aArgs,
               Variant* pResult = nullptr) {
    DISPID nId = DISPID_UNKNOWN;
    const HRESULT nFound = pObject->getIDsOfNames(cMember, nId);
    if (failed(nFound)) return nFound;
    // Dispatch arguments are passed last first, so (method, url, async) goes in as (async, url,
    // method).
    std::reverse(aArgs.begin(), aArgs.end());
    excep = ExcepInfo();
    // Both flags are given because a caller by name does not know whether it names a method or a
    // property.
    return pObject->invoke(nId, DISPATCH_METHOD | DISPATCH_PROPERTYGET, aArgs, pResult, &excep,
                           nullptr);
  }
  HRESULT open(const std::string& cUrl, const std::string& cMethod = "POST") {
    return call(u"open", {Variant::ofBstr(wide(cMethod)), Variant::ofBstr(wide(cUrl)),
                          Variant::ofBool(false)});
  }
  HRESULT setHeader(std::u16string cName, std::u16string cValue) {
    return call(u"setRequestHeader", {Variant::ofBstr(cName), Variant::ofBstr(cValue)});
  }
  HRESULT send(std::u16string cBody) { return call(u"send", {Variant::ofBstr(cBody)}); }
  Variant responseText() {
    Variant vText;
    EXPECT_EQ(call(u"responseText", {}, &vText), S_OK);
    return vText;
  }
  std::string description() const { return narrow(excep.bstrDescription); }

  ExcepInfo excep;

 private:
  Ref<Dispatch> pObject{new XmlHttpRequest()};
};

// The loopback service with its authority trusted, and one request object.
class HttpRequestOverService : public testing::Test {
 protected:
  explicit HttpRequestOverService(HttpsTestServiceOptions options = {})
      : service(std::move(options)), trust(service.caFile().string()) {}

  // Must stay declared before trust: members are built in this order, and trust reads the
  // service's authority file.
  HttpsTestService service;
  ScopedCertFile trust;
  HttpRequestObject request;
};

}  // namespace ws
