// wsdiag: says step by step why the invoicing service can or cannot be
// reached, over both of wscheck's HTTP stacks, without a display.
//
//   wsdiag [--json | --nagios | --quiet] [--prometheus FILE] [--timeout SECONDS]
//          [--baseline FILE] [--stack curl|object|both] [--endpoint URL]
//
// Exit code 0 when all is well, 1 when the service was reached but refused
// or failed, 2 for a local problem (settings, names, network, trust), 3 for
// a warning, 64 for a wrong command line; with --nagios, the monitoring
// convention's 0 to 3 instead.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/service_request.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "net/internet_probe.h"
#include "net/url_parts.h"
#include "platform/console_text.h"
#include "platform/program_command_line.h"
#include "tools/diagnosis.h"
#include "tools/diagnosis_host.h"
#include "tools/diagnosis_monitoring.h"
#include "tools/diagnosis_text.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: wsdiag [--json | --nagios | --quiet] [--prometheus FILE] [--timeout SECONDS]\n"
    "              [--baseline FILE] [--stack curl|object|both] [--endpoint URL]\n"
    "\n"
    "Checks, step by step, whether wscheck can reach its invoicing service:\n"
    "the settings file, name resolution, the TCP connection, TLS, the request\n"
    "over libcurl and over the request object, the account, the reply, and\n"
    "whether both stacks got the same answer. Ends with one verdict line.\n"
    "\n"
    "Options:\n"
    "  --json             print one JSON object instead of lines\n"
    "  --nagios           print one status line with performance data and exit\n"
    "                     0 OK, 1 WARNING, 2 CRITICAL or 3 UNKNOWN\n"
    "  --prometheus FILE  also write the figures to FILE in the metrics text\n"
    "                     format, whole, replacing it\n"
    "  --quiet            print nothing; the exit status tells\n"
    "  --timeout SECONDS  end the whole run within SECONDS, with what it got\n"
    "  --baseline FILE    save the shape of a good reply to FILE when it is not\n"
    "                     there, else warn where the reply's shape moved from it\n"
    "  --stack WHICH      curl, object or both (the default)\n"
    "  --endpoint URL     an https URL instead of the built-in endpoint\n"
    "  --help             show this text and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0   all is well\n"
    "  1   the service was reached but refused or failed\n"
    "  2   a local problem (settings, names, network, trust)\n"
    "  3   all answered, with a warning (the certificate ends within 30 days,\n"
    "      the reply's shape moved from the baseline)\n"
    "      (with --nagios: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN)\n"
    "  64  a wrong command line (one line says what is wrong)\n";

// Credentials go to the endpoint, so only an https URL of a host is taken,
// without user info, query or fragment, as for the built-in one.
bool isServiceUrl(const std::string& cUrl) {
  const std::optional<ws::UrlParts> url = ws::urlParts(cUrl);
  return url && url->cScheme == "https" && !url->lHasUserInfo && !url->lHasQuery &&
         !url->lHasFragment;
}

// A bound of at least a second, which leaves each wait a useful share, and
// at most a day.
std::optional<std::chrono::milliseconds> timeoutOf(const std::string& cSeconds) {
  double nSeconds = 0;
  const auto result = std::from_chars(cSeconds.data(), cSeconds.data() + cSeconds.size(), nSeconds);
  if (result.ec != std::errc() || result.ptr != cSeconds.data() + cSeconds.size() ||
      !(nSeconds >= 1 && nSeconds <= 86400))
    return std::nullopt;
  return std::chrono::milliseconds(static_cast<std::int64_t>(nSeconds * 1000));
}

std::optional<ws::StackChoice> stackChoice(const std::string& cWhich) {
  if (cWhich == "curl") return ws::StackChoice::Curl;
  if (cWhich == "object") return ws::StackChoice::Object;
  if (cWhich == "both") return ws::StackChoice::Both;
  return std::nullopt;
}

}  // namespace

int main(int nArgs, char** aArgs) {
  ws::ConsoleText console(nArgs, aArgs);
  int argc = console.argc();
  char** argv = console.argv();
  const ws::ParsedCommandLine line = ws::readCommandLine({.cName = "wsdiag",
                                                          .cHelp = kHelp,
                                                          .aOptions = {{"json"},
                                                                       {"nagios"},
                                                                       {"quiet"},
                                                                       {"prometheus", true},
                                                                       {"timeout", true},
                                                                       {"baseline", true},
                                                                       {"stack", true},
                                                                       {"endpoint", true}}},
                                                         argc, argv);
  if (line.nExitNow) return *line.nExitNow;
  const bool lJson = line.has("json");
  const bool lNagios = line.has("nagios");
  const bool lQuiet = line.has("quiet");
  if (int(lJson) + int(lNagios) + int(lQuiet) > 1)
    return ws::rejectCommandLine("wsdiag", "--json, --nagios and --quiet exclude each other");
  std::optional<std::chrono::milliseconds> nTimeout;
  if (const auto cTimeout = line.value("timeout")) {
    nTimeout = timeoutOf(*cTimeout);
    if (!nTimeout)
      return ws::rejectCommandLine(
          "wsdiag", "--timeout takes seconds from 1 to 86400, not '" + *cTimeout + "'");
  }
  const std::optional<std::string> cBaseline = line.value("baseline");
  if (cBaseline && cBaseline->empty())
    return ws::rejectCommandLine("wsdiag", "--baseline takes a file name");
  const std::optional<std::string> cMetricsFile = line.value("prometheus");
  if (cMetricsFile && cMetricsFile->empty())
    return ws::rejectCommandLine("wsdiag", "--prometheus takes a file name");
  const std::optional<ws::StackChoice> eStacks = stackChoice(line.value("stack").value_or("both"));
  if (!eStacks)
    return ws::rejectCommandLine(
        "wsdiag", "--stack takes curl, object or both, not '" + *line.value("stack") + "'");
  const std::string cEndpoint = line.value("endpoint").value_or(ws::serviceEndpoint());
  if (!isServiceUrl(cEndpoint))
    return ws::rejectCommandLine(
        "wsdiag", "--endpoint takes an https URL without user info, query or fragment");

  const ws::DiagnosisHost host(argc, argv);
  const bool lTerminal = ws::DiagnosisHost::outputIsTerminal();
  ws::DiagnosisOptions options;
  options.cEndpoint = cEndpoint;
  options.cProbeHost = std::string(ws::probeHost());
  const ws::SettingsPlaces places = ws::settingsPlaces();
  options.settingsFile = ws::chosenSettingsFile(places);
  options.aSettingsPlaces = {places.besideProgram, places.userFile};
  options.eStacks = *eStacks;
  options.nTimeout = nTimeout;
  if (cBaseline) options.baselineFile = *cBaseline;
  // Lines as steps finish are for people: a monitor reads one line, or none.
  options.onStep = [&](const ws::DiagnosisStep& step) {
    if (lQuiet || lNagios) return;
    if (!lJson)
      std::cout << ws::stepLine(step) << std::endl;
    else if (lTerminal)
      std::cerr << ws::stepLine(step) << std::endl;
  };
  const auto tStarted = std::chrono::system_clock::now();
  ws::DiagnosisReport report = ws::runDiagnosis(options);
  if (cMetricsFile) {
    const std::string cProblem = ws::replaceFileWhole(
        *cMetricsFile,
        ws::prometheusText(
            report,
            std::chrono::duration_cast<std::chrono::seconds>(tStarted.time_since_epoch()).count()));
    // The check ran; a metrics file it could not write is worth a line but
    // does not change what the check found.
    if (!cProblem.empty() && !lQuiet)
      std::cerr << "wsdiag: cannot write the metrics: " << cProblem << "\n";
  }
  if (lJson)
    std::cout << ws::reportJson(report) << "\n";
  else if (lNagios)
    std::cout << ws::nagiosLine(report) << "\n";
  else if (!lQuiet)
    std::cout << report.cVerdict << "\n";
  return lNagios ? ws::monitoringExitCode(report.eState) : report.nExitCode;
}
