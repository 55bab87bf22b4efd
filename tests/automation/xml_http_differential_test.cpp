// Our request object against the system's "MSXML2.XMLHTTP": the same
// exchanges with the loopback service, ours in-process and the system's
// through the Windows build's xhr_exchange under Wine, both driven by late
// binding as the automation query drives the object. Every difference in
// status, responseText, what reached the service, error code or
// description must be listed below as mended or deliberate, with its reason;
// anything else fails.
//
// Runs when WSCHECK_XHR_EXCHANGE names xhr_exchange.exe (scripts/test-windows
// does); it then trusts the services' authorities in the system's certificate
// store for its own run, which Wine reads, so it needs root. With
// WSCHECK_DIFF_TABLE it writes the table of docs/automation.md to that file.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json/base64.h"
#include "tests/automation/xml_http_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/system_trust.h"
#include "values/text_encoding.h"

namespace ws {
namespace {

// One exchange of the table.
struct Exchange {
  // Also the key by which knownDifference and mendedNote find their entries, so a renamed exchange
  // loses its listed reasons.
  std::string cName;
  HttpsTestServiceOptions options;
  ScriptedReply reply;
  // A service is still started for such an exchange, but the URL points to port 1 instead, so both
  // objects should show "nothing" as the request that arrived.
  bool lRefused = false;  // sent to a port where nothing listens
  std::string cUser = "demo";
  std::string cPassword = "secret";
  std::string cBody = R"({"ejercicio":2026,"cuenta":"demo"})";
};

// What a caller of one object could see, each field as text.
struct Seen {
  // Read with operator[], so a field that was never filled in compares as empty text.
  std::map<std::string, std::string> aFields;
};

// The fields compared, in the order of their rows in the table. A key set in Seen but absent here
// would never be compared.
constexpr const char* kFields[] = {"send status", "send error code", "send description",
                                   "status",      "responseText",    "request reached"};

// The differences this project keeps, by exchange and field, with the reason;
// "*" stands for every exchange.
struct Known {
  const char* cExchange;
  // "*" is accepted here too and then covers all the fields of the exchange.
  const char* cField;
  const char* cVerdict;  // "mended" or "deliberate"
  const char* cReason;
};

// The first match wins. For "body cut short" a differing send description therefore gets the
// general reason of the first entry, and the other fields get the exchange's own.
const Known kKnown[] = {
    {"*", "send description", "deliberate",
     "the system's object leaves the description empty; ours names the cause it found "
     "(refused, certificate expired, host name, body cut short), which the error report shows"},
    {"redirect to another host", "*", "deliberate",
     "the transport policy follows no redirect, so credentials never go to a host other than "
     "the configured endpoint; the system's object follows it to the other host (here it then "
     "stops at that host's certificate, which names it by its IP address)"},
    {"refused", "send error code", "deliberate",
     "ours tells a refused connection (INET_E_CANNOT_CONNECT) from a broken transfer; the "
     "system's object reports both as INET_E_DOWNLOAD_FAILURE, and the program treats every "
     "failed send alike"},
    {"body cut short", "*", "deliberate",
     "ours fails the send when the body ends before its announced length: a cut reply is never "
     "shown as whole; the system hands over what came"},
};

// Differences the test found and ours no longer has.
const Known kMended[] = {
    {"wrong host certificate", "send error code", "mended",
     "a refused certificate now fails the send with INET_E_INVALID_CERTIFICATE, as the system's "
     "object does, instead of the handshake's INET_E_SECURITY_PROBLEM"},
    {"expired certificate", "send error code", "mended",
     "the same: INET_E_INVALID_CERTIFICATE for an expired certificate"},
    {"good answer", "status", "mended",
     "ours had no status member; it gives the answer's status, and before an answer fails with "
     "E_FAIL, as the system's object does"},
};

// Gives the first entry that fits, or null when the difference is unlisted. The "*" is wrapped in
// a std::string because comparing two const char* would compare addresses instead of text.
const Known* knownDifference(const std::string& cExchange, const std::string& cField) {
  for (const Known& known : kKnown)
    if ((known.cExchange == std::string("*") || known.cExchange == cExchange) &&
        (known.cField == std::string("*") || known.cField == cField))
      return &known;
  return nullptr;
}

// Adds a remark to the table and nothing more: an entry in kMended does not excuse a difference,
// so a mended one that comes back fails the test unless kKnown covers it.
std::string mendedNote(const std::string& cExchange) {
  for (const Known& mended : kMended)
    if (mended.cExchange == cExchange)
      return std::string("; mended (") + mended.cField + "): " + mended.cReason;
  return "";
}

// The mask brings signed and unsigned forms of a status to the same text. DISP_E_EXCEPTION may
// come as -2147352567 or as 2147614729, and both print as 0x80020009.
std::string hex(std::int64_t nStatus) {
  char aText[16];
  std::snprintf(aText, sizeof aText, "0x%08X", static_cast<unsigned>(nStatus & 0xFFFFFFFF));
  return aText;
}

// What reached the service, as the two objects could differ in it: the
// request line, the three headers the query sets (names in any case, values
// as sent) and the body.
std::string reachedText(const std::vector<RecordedRequest>& aRequests, std::size_t nFrom) {
  // nFrom is the number of requests the service had recorded before this exchange. Both objects
  // talk to the same service, so without it the second would be credited with the first one's
  // request.
  if (aRequests.size() <= nFrom) return "nothing";
  const RecordedRequest& first = aRequests[nFrom];
  std::string cText = first.cMethod + " " + first.cTarget;
  // A missing header gets a visible mark, so it cannot be confused with one sent with an empty
  // value.
  for (const char* cName : {"authorization", "content-type", "cache-control"})
    cText += "; " + std::string(cName) + ": " + first.header(cName).value_or("(none)");
  return cText + "; body " + (first.cBody.empty() ? "(none)" : first.cBody);
}

// Both objects are given this same list in this same order, so a difference in what arrives comes
// from the object and not from its input. The credentials are joined and encoded as the bytes they
// have in the std::string, accents included.
std::vector<std::pair<std::u16string, std::u16string>> headersOf(const Exchange& exchange) {
  return {{u"cache-control", u"no-cache"},
          {u"content-type", u"application/json"},
          {u"authorization",
           utf16FromUtf8("Basic " + base64Encode(exchange.cUser + ":" + exchange.cPassword))}};
}

// Runs the exchange in this process and fills in all the fields except "request reached", which
// the caller adds from the service's record.
Seen throughOurs(const Exchange& exchange, const std::string& cUrl) {
  HttpRequestObject object;
  Seen seen;
  EXPECT_EQ(object.call(u"open", {Variant::ofBstr(u"POST"), Variant::ofBstr(utf16FromUtf8(cUrl)),
                                  Variant::ofBool(false)}),
            S_OK);
  // Failures here are reported by EXPECT and the exchange goes on, so the table still gets its
  // row.
  for (const auto& [cName, cValue] : headersOf(exchange))
    EXPECT_EQ(object.setHeader(cName, cValue), S_OK);
  const HRESULT nSent = object.send(utf16FromUtf8(exchange.cBody));
  seen.aFields["send status"] = hex(nSent);
  // Empty on success, to match the other side, where a successful send carries no exception code.
  // The code must be read before the status call below, because call resets excep.
  seen.aFields["send error code"] = nSent == S_OK ? "" : hex(object.excep.scode);
  seen.aFields["send description"] = utf8FromUtf16(object.excep.bstrDescription);
  Variant vStatus;
  // A failed send leaves no status to read; the refusal becomes "(fails)", the same word the
  // system's side uses.
  seen.aFields["status"] =
      object.call(u"status", {}, &vStatus) == S_OK ? std::to_string(vStatus.nInt) : "(fails)";
  Variant vText;
  const HRESULT nText = object.call(u"responseText", {}, &vText);
  // Keeps two cases apart: an answer with an empty body gives "", while no answer at all leaves
  // the variant empty and gives "(none)".
  seen.aFields["responseText"] =
      nText == S_OK && vText.vt == VT_BSTR ? utf8FromUtf16(vText.bstrText()) : "(none)";
  return seen;
}

// Runs the same exchange in a child process and translates its JSON report into the fields that
// throughOurs fills in. The two must use the same words for the same outcome, or the comparison
// would report differences that are not there.
Seen throughTheSystems(const Exchange& exchange, const std::string& cUrl) {
  // The variable must be set, since building a std::string from null is undefined; the test skips
  // itself before it gets here. The order is the one xhr_exchange expects: URL, body, then name
  // and value pairs.
  std::vector<std::string> aArgs{std::getenv("WSCHECK_XHR_EXCHANGE"), cUrl, exchange.cBody};
  for (const auto& [cName, cValue] : headersOf(exchange)) {
    aArgs.push_back(utf8FromUtf16(cName));
    aArgs.push_back(utf8FromUtf16(cValue));
  }
  const char* cWine = std::getenv("WSCHECK_WINE");
  // WINEDEBUG=-all silences Wine's own debug messages, which would otherwise clutter the error
  // output quoted when the report is missing.
  const test::ChildResult child =
      test::runChild(cWine ? cWine : "/usr/bin/wine", aArgs, {{"WINEDEBUG", "-all"}},
                     std::filesystem::temp_directory_path(), std::chrono::seconds(60));
  Seen seen;
  // With exceptions turned off, unreadable output gives a discarded value, which is not an object
  // and so ends in the failure below. The same branch catches a report that holds nothing but
  // "create", printed when the object could not be made.
  const nlohmann::json report = nlohmann::json::parse(child.cOut, nullptr, false);
  if (!report.is_object() || !report.contains("send")) {
    ADD_FAILURE() << "xhr_exchange gave no report: " << child.cOut << child.cErr;
    return seen;
  }
  const nlohmann::json& send = report["send"];
  seen.aFields["send status"] = hex(send.value("status", std::int64_t{0}));
  // The outer status of a failed call is the general DISP_E_EXCEPTION; the cause is in the
  // exception code, which callJson writes only when it is not zero.
  seen.aFields["send error code"] =
      send.contains("exception") ? hex(send["exception"].get<std::int64_t>()) : "";
  seen.aFields["send description"] = send.value("description", "");
  const nlohmann::json& status = report["status"];
  // The inner "status" is the result of the call that read the member, the HTTP status is its
  // "value". For a 404 answer they would be 0 and "404".
  seen.aFields["status"] = status.value("status", 0L) == 0 ? status.value("value", "") : "(fails)";
  const nlohmann::json& text = report["responseText"];
  // The type is checked as in throughOurs, so that an empty variant gives "(none)" and an empty
  // string gives "".
  seen.aFields["responseText"] = text.value("status", 0L) == 0 && text.value("type", 0) == VT_BSTR
                                     ? text.value("value", "")
                                     : "(none)";
  return seen;
}

// Builds the list of exchanges. The port is that of the second service, which must already be
// running because the redirect's Location header names it.
std::vector<Exchange> exchanges(std::uint16_t nElsewherePort) {
  const std::string cInvoices =
      R"({"facturas":[{"numero":"F-0001","cliente":"Peña y Muñoz","importe":1234.5},)"
      R"({"numero":"F-0002","cliente":"Ærø \u00e9clair","importe":7}],"total":2})";
  std::vector<Exchange> aExchanges;
  auto add = [&](std::string cName, ScriptedReply reply) {
    Exchange exchange;
    exchange.cName = std::move(cName);
    exchange.reply = std::move(reply);
    aExchanges.push_back(std::move(exchange));
    // The pointer is good until the next add, which may move the vector's storage; each use below
    // is finished before another exchange is added.
    return &aExchanges.back();
  };
  add("good answer", {200, "application/json", cInvoices});
  add("400 with a body", {400, "application/json", R"({"error":"ejercicio no válido"})"});
  add("401 with a body", {401,
                          "application/json",
                          R"({"error":"credenciales"})",
                          ReplyFault::None,
                          {"WWW-Authenticate: Basic realm=\"facturas\""}});
  add("500 with a body", {500, "text/plain; charset=utf-8", "error interno: división por cero"});
  add("redirect to another host",
      {302,
       "text/html",
       "moved",
       ReplyFault::None,
       {"Location: https://127.0.0.1:" + std::to_string(nElsewherePort) + "/factura/ws_msvc.php"}});
  add("body cut short", {200, "application/json", cInvoices, ReplyFault::CutBodyShort});
  // The authority is trusted like the others, so the name in the certificate is the one thing
  // wrong with it.
  add("wrong host certificate", {200, "application/json", cInvoices})->options.aCertificateNames = {
      "elsewhere.example"};
  add("expired certificate", {200, "application/json", cInvoices})->options.eServerCertificate =
      ServerCertificate::Expired;
  add("refused", {})->lRefused = true;
  Exchange* pAccented = add("accented body and password", {200, "application/json", cInvoices});
  pAccented->cUser = "josé";
  pAccented->cPassword = "contraseña€";
  pAccented->cBody = R"({"ejercicio":2026,"cuenta":"josé","nota":"año añadido"})";
  return aExchanges;
}

// Makes a text fit one table cell. Over 60 bytes, it keeps the first 57 and adds the ellipsis,
// which takes three bytes in UTF-8, so the result is 60 again. A bar or a line break would end the
// cell or the row, so they become spaces.
std::string cell(std::string cText) {
  if (cText.size() > 60) cText = cText.substr(0, 57) + "…";
  for (char& cChar : cText)
    if (cChar == '|' || cChar == '\n' || cChar == '\r') cChar = ' ';
  return cText.empty() ? "—" : "`" + cText + "`";
}

// Takes both by non-const reference because operator[] adds a missing field as empty text.
bool hasUnlistedDifference(const std::string& cExchange, Seen& ours, Seen& theirs) {
  for (const char* cField : kFields)
    if (ours.aFields[cField] != theirs.aFields[cField] && !knownDifference(cExchange, cField))
      return true;
  return false;
}

TEST(XmlHttpDifferential, ourObjectDiffersFromTheSystemsOnlyWhereListed) {
  if (!std::getenv("WSCHECK_XHR_EXCHANGE"))
    GTEST_SKIP() << "WSCHECK_XHR_EXCHANGE names no xhr_exchange.exe (scripts/test-windows)";
  // The second host of the redirect: 127.0.0.1 where the endpoint is localhost.
  HttpsTestServiceOptions elsewhereOptions;
  elsewhereOptions.defaultReply = {200, "application/json", R"({"moved":"here"})"};
  HttpsTestService elsewhere(elsewhereOptions);
  std::vector<Exchange> aExchanges = exchanges(elsewhere.port());
  std::vector<std::unique_ptr<HttpsTestService>> aServices;
  for (Exchange& exchange : aExchanges) {
    exchange.options.defaultReply = exchange.reply;
    aServices.push_back(std::make_unique<HttpsTestService>(exchange.options));
  }
  std::vector<std::filesystem::path> aAuthorities{elsewhere.caFile()};
  for (const auto& pService : aServices)
    aAuthorities.push_back(pService->caFile());
  const test::SystemTrust trust(aAuthorities);

  std::string cTable =
      "| exchange | field | ours | the system's | verdict |\n|---|---|---|---|---|\n";
  for (std::size_t n = 0; n < aExchanges.size(); ++n) {
    Exchange& exchange = aExchanges[n];
    HttpsTestService& service = *aServices[n];
    const std::string cUrl =
        exchange.lRefused ? "https://localhost:1/factura/ws_msvc.php" : service.url();
    Seen ours;
    {
      const ScopedCertFile ourTrust(service.caFile().string());
      ours = throughOurs(exchange, cUrl);
    }
    const std::size_t nOurs = service.requests().size();
    ours.aFields["request reached"] = reachedText(service.requests(), 0);
    Seen theirs = throughTheSystems(exchange, cUrl);
    theirs.aFields["request reached"] = reachedText(service.requests(), nOurs);
    // Wine's object now and then refuses a good certificate on one handshake
    // (about one run in ten, and once seen twice in a row): a difference not
    // listed counts when three more exchanges show it too.
    for (int nAgain = 0; nAgain < 3 && hasUnlistedDifference(exchange.cName, ours, theirs);
         ++nAgain) {
      const std::size_t nBeforeAgain = service.requests().size();
      theirs = throughTheSystems(exchange, cUrl);
      theirs.aFields["request reached"] = reachedText(service.requests(), nBeforeAgain);
    }
    std::vector<std::string> aDiffering;
    std::string cRows;
    for (const char* cField : kFields) {
      const std::string& cOurs = ours.aFields[cField];
      const std::string& cTheirs = theirs.aFields[cField];
      if (cOurs == cTheirs) continue;
      aDiffering.push_back(cField);
      const Known* pKnown = knownDifference(exchange.cName, cField);
      EXPECT_NE(pKnown, nullptr) << exchange.cName << ", " << cField << ": ours «" << cOurs
                                 << "», the system's «" << cTheirs << "»";
      cRows += "| | " + std::string(cField) + " | " + cell(cOurs) + " | " + cell(cTheirs) + " | " +
               (pKnown ? std::string(pKnown->cVerdict) + ": " + pKnown->cReason
                       : std::string("UNLISTED")) +
               " |\n";
    }
    // Each exchange opens with what a caller sees first: the status and the
    // send's error code.
    auto summary = [](Seen& seen) {
      return "status " + seen.aFields["status"] + ", send " +
             (seen.aFields["send error code"].empty() ? "S_OK" : seen.aFields["send error code"]);
    };
    std::string cDiffering;
    for (const std::string& cField : aDiffering)
      cDiffering += (cDiffering.empty() ? "" : ", ") + cField;
    cTable += "| " + exchange.cName + " | status, send | " + cell(summary(ours)) + " | " +
              cell(summary(theirs)) + " | " +
              (aDiffering.empty() ? "same" : "differs in " + cDiffering) +
              mendedNote(exchange.cName) + " |\n" + cRows;
  }
  if (const char* cOut = std::getenv("WSCHECK_DIFF_TABLE")) std::ofstream(cOut) << cTable;
  std::printf("%s", cTable.c_str());
}

}  // namespace
}  // namespace ws
