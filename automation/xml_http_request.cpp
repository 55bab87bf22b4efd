/*
 * Implements the request object's members on top of exchangeHttp. The constructor binds each
 * member name to a method, and eStage says which of them may act: open fills a fresh request,
 * setRequestHeader adds to it, send runs it and keeps the answer, and responseText and status read
 * that answer. A call that is turned away leaves through refuse, which passes the status and text
 * on to the caller's exception record.
 */
#include "automation/xml_http_request.h"

#include <QString>
#include <QUrl>
#include <algorithm>

#include "automation/xml_http_text.h"
#include "values/ascii_case.h"
#include "values/text_encoding.h"

namespace ws {

namespace {

constexpr std::u16string_view kSource = u"XMLHTTP";

HRESULT refuse(ExcepInfo* pExcep, HRESULT nStatus, std::u16string_view cText) {
  return raiseException(pExcep, nStatus, std::u16string(kSource), std::u16string(cText));
}

HRESULT refuse(ExcepInfo* pExcep, HRESULT nStatus, const std::string& cText) {
  return refuse(pExcep, nStatus, utf16FromUtf8(cText));
}

// The characters HTTP allows in a method or a header name.
bool isToken(std::u16string_view cText) {
  // The empty text, spaces, colons and everything outside ASCII fail, so X-Trace passes and X
  // Trace does not. asciiOf depends on this.
  constexpr std::u16string_view kSymbols = u"!#$%&'*+-.^_`|~";
  return !cText.empty() && std::all_of(cText.begin(), cText.end(), [&](char16_t cUnit) {
    return (cUnit >= u'0' && cUnit <= u'9') || (cUnit >= u'a' && cUnit <= u'z') ||
           (cUnit >= u'A' && cUnit <= u'Z') || kSymbols.find(cUnit) != kSymbols.npos;
  });
}

// A header value may not end its line early and smuggle in another header.
bool isFieldValue(std::u16string_view cText) {
  return std::none_of(cText.begin(), cText.end(),
                      [](char16_t cUnit) { return cUnit == u'\r' || cUnit == u'\n' || !cUnit; });
}

// Narrows each unit to a single char, which loses nothing only for ASCII; callers pass text that
// isToken has accepted.
std::string asciiOf(std::u16string_view cText) {
  return std::string(cText.begin(), cText.end());
}

// False for an argument that is no switch at all.
bool readSwitch(const Variant& vArg, bool& lValue) {
  // VT_I2 and VT_I4 lie below the VT_I1 to VT_UINT run and are named apart. A logical true is -1
  // in COM, hence the test against 0. When the answer is false, lValue keeps the caller's default.
  if (vArg.vt == VT_BOOL || (vArg.vt >= VT_I1 && vArg.vt <= VT_UINT) || vArg.vt == VT_I2 ||
      vArg.vt == VT_I4) {
    lValue = vArg.nInt != 0;
    return true;
  }
  return false;
}

HRESULT statusOfFailure(HttpExchangeFailure eFailure) {
  switch (eFailure) {
    case HttpExchangeFailure::CannotConnect:
      return INET_E_CANNOT_CONNECT;
    case HttpExchangeFailure::HostNotFound:
      return INET_E_RESOURCE_NOT_FOUND;
    case HttpExchangeFailure::Tls:
      return INET_E_SECURITY_PROBLEM;
    case HttpExchangeFailure::Certificate:
      return INET_E_INVALID_CERTIFICATE;
    case HttpExchangeFailure::TimedOut:
      return INET_E_CONNECTION_TIMEOUT;
    default:
      return INET_E_DOWNLOAD_FAILURE;
  }
}

}  // namespace

ClassId xmlHttpClassId() {
  static const ClassId clsid = *ClassId::parse(u"{EB8A26E8-7FBD-44E3-8DCB-375759E27E3A}");
  return clsid;
}

// The two numbers are the fewest and most arguments a member takes. open and setRequestHeader read
// aArgs[0] and aArgs[1] without a size check, so they rely on their minimum of 2. The handlers
// capture this and are tied to this one object.
XmlHttpRequest::XmlHttpRequest() {
  addMember(u"open", MemberKind::Method, 2, 3,
            [this](const auto& aArgs, Variant&, ExcepInfo* pExcep) { return open(aArgs, pExcep); });
  addMember(u"setRequestHeader", MemberKind::Method, 2, 2,
            [this](const auto& aArgs, Variant&, ExcepInfo* pExcep) {
              return setRequestHeader(aArgs, pExcep);
            });
  addMember(u"send", MemberKind::Method, 0, 1,
            [this](const auto& aArgs, Variant&, ExcepInfo* pExcep) { return send(aArgs, pExcep); });
  addMember(u"responseText", MemberKind::PropertyGet, 0, 0,
            [this](const auto&, Variant& vResult, ExcepInfo*) { return responseText(vResult); });
  addMember(
      u"status", MemberKind::PropertyGet, 0, 0,
      [this](const auto&, Variant& vResult, ExcepInfo* pExcep) { return status(vResult, pExcep); });
}

// All checks come before any state changes, so a refused open leaves the earlier request, answer
// and stage as they were.
HRESULT XmlHttpRequest::open(const std::vector<Variant>& aArgs, ExcepInfo* pExcep) {
  if (aArgs[0].vt != VT_BSTR || !isToken(aArgs[0].bstrVal))
    return refuse(pExcep, E_INVALIDARG, u"open: the method is not a valid HTTP method");
  if (aArgs[1].vt != VT_BSTR) return refuse(pExcep, E_INVALIDARG, u"open: the URL must be a text");
  bool lAsync = true;  // the object's default when the switch is left out
  // An empty third argument counts as left out, which means asynchronous and is refused below; a
  // caller has to pass false or 0.
  if (aArgs.size() > 2 && aArgs[2].vt != VT_EMPTY && !readSwitch(aArgs[2], lAsync))
    return refuse(pExcep, E_INVALIDARG, u"open: the asynchronous switch must be a logical");
  if (lAsync)
    return refuse(pExcep, E_NOTIMPL,
                  u"open: only synchronous requests are served; pass false as the third argument");

  const QUrl url(QString::fromStdU16String(aArgs[1].bstrVal), QUrl::StrictMode);
  const QString cScheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (cScheme != "http" && cScheme != "https"))
    return refuse(pExcep, E_INVALIDARG, u"open: not an http or https URL: " + aArgs[1].bstrVal);

  request = HttpExchangeRequest();
  request.cMethod = asciiOf(aArgs[0].bstrVal);
  request.cUrl = url.toString(QUrl::FullyEncoded).toStdString();
  answer = HttpExchangeResult();
  eStage = Stage::Opened;
  return S_OK;
}

HRESULT XmlHttpRequest::setRequestHeader(const std::vector<Variant>& aArgs, ExcepInfo* pExcep) {
  if (eStage != Stage::Opened)
    return refuse(pExcep, E_UNEXPECTED, u"setRequestHeader: open must come first");
  if (aArgs[0].vt != VT_BSTR || !isToken(aArgs[0].bstrVal))
    return refuse(pExcep, E_INVALIDARG, u"setRequestHeader: not a valid header name");
  if (aArgs[1].vt != VT_BSTR || !isFieldValue(aArgs[1].bstrVal))
    return refuse(pExcep, E_INVALIDARG,
                  u"setRequestHeader: the value must be a text without line breaks");

  const std::string cName = asciiOf(aArgs[0].bstrVal);
  // A second Content-Length or Host from the caller would contradict the one requestBytes writes.
  if (isExchangeOwnHeader(cName))
    return refuse(pExcep, E_INVALIDARG,
                  "setRequestHeader: " + cName + " is written by the request object itself");
  const std::string cValue = utf8FromUtf16(aArgs[1].bstrVal);
  // A repeated name keeps its first place and gathers the values, as HTTP
  // reads repeated fields.
  for (auto& [cSetName, cSetValue] : request.aHeaders) {
    // Accept set to a, then accept set to b, goes out as Accept: a, b.
    if (equalIgnoringAsciiCase(cSetName, cName)) {
      cSetValue += ", " + cValue;
      return S_OK;
    }
  }
  request.aHeaders.emplace_back(cName, cValue);
  return S_OK;
}

HRESULT XmlHttpRequest::send(const std::vector<Variant>& aArgs, ExcepInfo* pExcep) {
  if (eStage != Stage::Opened)
    return refuse(pExcep, E_UNEXPECTED, u"send: open must come first, once for every send");
  const Variant vBody = aArgs.empty() ? Variant() : aArgs[0];
  // An empty text still counts as a body, so a GET then carries Content-Length: 0; VT_EMPTY and
  // VT_NULL send none.
  if (vBody.vt == VT_BSTR) {
    request.lHasBody = true;
    request.cBody = utf8FromUtf16(vBody.bstrVal);
  } else if (vBody.vt != VT_EMPTY && vBody.vt != VT_NULL) {
    return refuse(pExcep, E_INVALIDARG, u"send: the body must be a text");
  }

  // Blocks until the exchange ends. If it throws, answer and eStage stay unchanged; otherwise the
  // stage leaves Opened either way, so a further send needs a new open.
  answer = exchangeHttp(request);
  if (answer.eFailure == HttpExchangeFailure::None) {
    eStage = Stage::Answered;
    return S_OK;
  }
  eStage = Stage::Failed;
  return refuse(pExcep, statusOfFailure(answer.eFailure), answer.cFailureText);
}

HRESULT XmlHttpRequest::responseText(Variant& vResult) const {
  // Outside Answered this still succeeds and leaves vResult untouched, unlike status, which fails.
  if (eStage == Stage::Answered) vResult = responseTextOf(answer.cContentType, answer.uBody);
  return S_OK;
}

HRESULT XmlHttpRequest::status(Variant& vResult, ExcepInfo* pExcep) const {
  // A failed send may have left an HTTP status in answer, but the stage keeps it from the caller.
  if (eStage != Stage::Answered) return refuse(pExcep, E_FAIL, u"status: no answer has come");
  vResult = Variant::ofInteger(VT_I4, answer.nStatus);
  return S_OK;
}

}  // namespace ws
