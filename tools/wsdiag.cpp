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

#include "app/service_request.h"
#include "app/settings.h"
#include "net/internet_probe.h"
#include "tools/diagnosis.h"
#include "tools/diagnosis_text.h"

namespace {

constexpr const char* kUsage =
    "usage: wsdiag [--json] [--stack curl|object|both] [--endpoint URL]\n"
    "\n"
    "Checks, step by step, whether wscheck can reach its invoicing service:\n"
    "the settings file, name resolution, the TCP connection, TLS, the request\n"
    "over libcurl and over the request object, the account, the reply, and\n"
    "whether both stacks got the same answer. Ends with one verdict line.\n"
    "\n"
    "  --json             print one JSON object instead of lines\n"
    "  --stack WHICH      curl, object or both (the default)\n"
    "  --endpoint URL     an https URL instead of the built-in endpoint\n"
    "  --help, --version\n"
    "\n"
    "Exit code: 0 all well, 1 the service refused or failed, 2 a local problem\n"
    "(settings, names, network, trust), 64 a wrong command line.\n";

struct CommandLine {
  bool lJson = false;
  ws::StackChoice eStacks = ws::StackChoice::Both;
  std::string cEndpoint;
  bool lHelp = false;
  bool lVersion = false;
  std::string cError;
};

// Credentials go to the endpoint, so only an https URL of a host is taken,
// without user info, query or fragment, as for the built-in one.
bool isServiceUrl(const std::string& cUrl) {
  const QUrl url(QString::fromStdString(cUrl), QUrl::StrictMode);
  return url.isValid() && url.scheme() == "https" && !url.host().isEmpty() &&
         url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

CommandLine parse(int argc, char** argv) {
  CommandLine line;
  line.cEndpoint = ws::serviceEndpoint();
  for (int n = 1; n < argc && line.cError.empty(); ++n) {
    std::string cArg = argv[n];
    std::optional<std::string> cValue;
    if (const auto nEquals = cArg.find('=');
        cArg.starts_with("--") && nEquals != std::string::npos) {
      cValue = cArg.substr(nEquals + 1);
      cArg.resize(nEquals);
    }
    const auto value = [&]() -> std::optional<std::string> {
      if (cValue) return cValue;
      if (n + 1 < argc) return std::string(argv[++n]);
      line.cError = cArg + " needs a value";
      return std::nullopt;
    };
    if (cArg == "--json" && !cValue) {
      line.lJson = true;
    } else if (cArg == "--help" && !cValue) {
      line.lHelp = true;
    } else if (cArg == "--version" && !cValue) {
      line.lVersion = true;
    } else if (cArg == "--stack") {
      const std::optional<std::string> cWhich = value();
      if (!cWhich) break;
      if (*cWhich == "curl")
        line.eStacks = ws::StackChoice::Curl;
      else if (*cWhich == "object")
        line.eStacks = ws::StackChoice::Object;
      else if (*cWhich == "both")
        line.eStacks = ws::StackChoice::Both;
      else
        line.cError = "--stack takes curl, object or both, not '" + *cWhich + "'";
    } else if (cArg == "--endpoint") {
      const std::optional<std::string> cUrl = value();
      if (!cUrl) break;
      if (!isServiceUrl(*cUrl))
        line.cError = "--endpoint takes an https URL without user info, query or fragment";
      line.cEndpoint = *cUrl;
    } else {
      line.cError = "unknown option '" + cArg + "'";
    }
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = parse(argc, argv);
  if (!line.cError.empty()) {
    std::cerr << "wsdiag: " << line.cError << " (wsdiag --help tells the options)\n";
    return ws::kDiagUsage;
  }
  if (line.lHelp) {
    std::cout << kUsage;
    return ws::kDiagAllWell;
  }
  if (line.lVersion) {
    std::cout << "wsdiag " << WSDIAG_VERSION << "\n";
    return ws::kDiagAllWell;
  }

  // The request object's exchange and the settings path need the
  // application object; nothing here needs a display.
  QCoreApplication application(argc, argv);
  const bool lTerminal = isatty(STDOUT_FILENO) == 1;
  ws::DiagnosisOptions options;
  options.cEndpoint = line.cEndpoint;
  options.cProbeHost = std::string(ws::probeHost());
  options.settingsFile = ws::settingsPath();
  options.eStacks = line.eStacks;
  options.onStep = [&](const ws::DiagnosisStep& step) {
    if (!line.lJson)
      std::cout << ws::stepLine(step) << std::endl;
    else if (lTerminal)
      std::cerr << ws::stepLine(step) << std::endl;
  };
  const ws::DiagnosisReport report = ws::runDiagnosis(options);
  if (line.lJson)
    std::cout << ws::reportJson(report) << "\n";
  else
    std::cout << report.cVerdict << "\n";
  return report.nExitCode;
}
