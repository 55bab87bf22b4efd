// wsdiag: says step by step why the invoicing service can or cannot be
// reached, over both of wscheck's HTTP stacks, without a display.
//
//   wsdiag [--json] [--stack curl|object|both] [--endpoint URL]
//
// Exit code 0 when all is well, 1 when the service was reached but refused
// or failed, 2 for a local problem (settings, names, network, trust), 64 for
// a wrong command line.
#include <unistd.h>

#include <QCoreApplication>
#include <QUrl>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/service_request.h"
#include "app/settings.h"
#include "net/internet_probe.h"
#include "platform/program_command_line.h"
#include "tools/diagnosis.h"
#include "tools/diagnosis_text.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: wsdiag [--json] [--stack curl|object|both] [--endpoint URL]\n"
    "\n"
    "Checks, step by step, whether wscheck can reach its invoicing service:\n"
    "the settings file, name resolution, the TCP connection, TLS, the request\n"
    "over libcurl and over the request object, the account, the reply, and\n"
    "whether both stacks got the same answer. Ends with one verdict line.\n"
    "\n"
    "Options:\n"
    "  --json             print one JSON object instead of lines\n"
    "  --stack WHICH      curl, object or both (the default)\n"
    "  --endpoint URL     an https URL instead of the built-in endpoint\n"
    "  --help             show this text and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0   all is well\n"
    "  1   the service was reached but refused or failed\n"
    "  2   a local problem (settings, names, network, trust)\n"
    "  64  a wrong command line (one line says what is wrong)\n";

// Credentials go to the endpoint, so only an https URL of a host is taken,
// without user info, query or fragment, as for the built-in one.
bool isServiceUrl(const std::string& cUrl) {
  const QUrl url(QString::fromStdString(cUrl), QUrl::StrictMode);
  return url.isValid() && url.scheme() == "https" && !url.host().isEmpty() &&
         url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

std::optional<ws::StackChoice> stackChoice(const std::string& cWhich) {
  if (cWhich == "curl") return ws::StackChoice::Curl;
  if (cWhich == "object") return ws::StackChoice::Object;
  if (cWhich == "both") return ws::StackChoice::Both;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const ws::ParsedCommandLine line =
      ws::readCommandLine({.cName = "wsdiag",
                           .cHelp = kHelp,
                           .aOptions = {{"json"}, {"stack", true}, {"endpoint", true}}},
                          argc, argv);
  if (line.nExitNow) return *line.nExitNow;
  const bool lJson = line.has("json");
  const std::optional<ws::StackChoice> eStacks = stackChoice(line.value("stack").value_or("both"));
  if (!eStacks)
    return ws::rejectCommandLine(
        "wsdiag", "--stack takes curl, object or both, not '" + *line.value("stack") + "'");
  const std::string cEndpoint = line.value("endpoint").value_or(ws::serviceEndpoint());
  if (!isServiceUrl(cEndpoint))
    return ws::rejectCommandLine(
        "wsdiag", "--endpoint takes an https URL without user info, query or fragment");

  // The request object's exchange and the settings path need the
  // application object; nothing here needs a display.
  QCoreApplication application(argc, argv);
  const bool lTerminal = isatty(STDOUT_FILENO) == 1;
  ws::DiagnosisOptions options;
  options.cEndpoint = cEndpoint;
  options.cProbeHost = std::string(ws::probeHost());
  options.settingsFile = ws::settingsPath();
  options.eStacks = *eStacks;
  options.onStep = [&](const ws::DiagnosisStep& step) {
    if (!lJson)
      std::cout << ws::stepLine(step) << std::endl;
    else if (lTerminal)
      std::cerr << ws::stepLine(step) << std::endl;
  };
  const ws::DiagnosisReport report = ws::runDiagnosis(options);
  if (lJson)
    std::cout << ws::reportJson(report) << "\n";
  else
    std::cout << report.cVerdict << "\n";
  return report.nExitCode;
}
