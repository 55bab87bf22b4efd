// xhr_exchange: one exchange through the system's "MSXML2.XMLHTTP", driven by
// late binding exactly as the automation query drives ours, for the
// differential test of the two request objects (tests/automation/
// xml_http_differential_test.cpp runs it under Wine).
//
//   xhr_exchange URL BODY [NAME VALUE]...
//
// Prints one JSON object: each call's status, and after the send the
// members a caller reads. Exit code 0 when the object could be made.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/windows/late_bound_object.h"
#include "platform/console_text.h"

namespace {

nlohmann::json callJson(const ws::LateBoundResult& result) {
  nlohmann::json call = {{"status", result.nStatus}};
  if (result.nExceptionCode) call["exception"] = result.nExceptionCode;
  if (!result.cDescription.empty()) call["description"] = result.cDescription;
  if (result.ok()) {
    call["type"] = result.nResultType;
    call["value"] = result.cResult;
  }
  return call;
}

}  // namespace

int main(int nArgs, char** aArgs) {
  ws::ConsoleText console(nArgs, aArgs);
  if (console.argc() < 3 || console.argc() % 2 == 0) {
    std::fputs("usage: xhr_exchange URL BODY [NAME VALUE]...\n", stderr);
    return 64;
  }
  char** argv = console.argv();
  ws::LateBoundResult failure;
  auto pObject = ws::LateBoundObject::create("MSXML2.XMLHTTP", failure);
  nlohmann::json report;
  if (!pObject) {
    report["create"] = callJson(failure);
    std::puts(report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 1;
  }
  report["open"] = callJson(pObject->call(
      "open", {ws::LateBoundArgument::text("POST"), ws::LateBoundArgument::text(argv[1]),
               ws::LateBoundArgument::logical(false)}));
  nlohmann::json headers = nlohmann::json::array();
  for (int i = 3; i + 1 < console.argc(); i += 2)
    headers.push_back(
        callJson(pObject->call("setRequestHeader", {ws::LateBoundArgument::text(argv[i]),
                                                    ws::LateBoundArgument::text(argv[i + 1])})));
  report["setRequestHeader"] = headers;
  report["send"] = callJson(pObject->call("send", {ws::LateBoundArgument::text(argv[2])}));
  for (const char* cMember : {"status", "statusText", "responseText", "getAllResponseHeaders"})
    report[cMember] = callJson(pObject->call(cMember));
  std::puts(report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return 0;
}
