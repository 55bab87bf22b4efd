#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/automation_object.h"
#include "automation/automation_registry.h"
#include "automation/xml_http_exchange.h"

namespace ws {

// The HTTP request object of the automation layer, created by the ProgID
// "MSXML2.XMLHTTP". Members:
//   open(method, url [, async])  starts a request; only async = false is served
//   setRequestHeader(name, value) adds a header; names reach the wire as given
//   send([body])                 sends synchronously; a text body goes as UTF-8
//   responseText                 the answer's body as text
//   status                       the answer's HTTP status code
// After a send that failed, and before any send, responseText is VT_EMPTY
// and status fails with E_FAIL, as the system's object does.
// Transfer failures come back as DISP_E_EXCEPTION naming the cause.
class XmlHttpRequest final : public DispatchObject {
 public:
  XmlHttpRequest();

 private:
  enum class Stage { Unopened, Opened, Answered, Failed };

  HRESULT open(const std::vector<Variant>& aArgs, ExcepInfo* pExcep);
  HRESULT setRequestHeader(const std::vector<Variant>& aArgs, ExcepInfo* pExcep);
  HRESULT send(const std::vector<Variant>& aArgs, ExcepInfo* pExcep);
  HRESULT responseText(Variant& vResult) const;
  HRESULT status(Variant& vResult, ExcepInfo* pExcep) const;

  Stage eStage = Stage::Unopened;
  HttpExchangeRequest request;
  HttpExchangeResult answer;
};

inline constexpr std::u16string_view kXmlHttpProgId = u"MSXML2.XMLHTTP";
// The class id the ProgID leads to.
ClassId xmlHttpClassId();

}  // namespace ws
