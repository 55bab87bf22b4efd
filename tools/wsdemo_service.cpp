// wsdemo_service: a stand-in invoicing service on localhost for trying
// wscheck on one machine. It answers every request that carries the account
// with one invoice reply, prints its port and the certificate authority a
// client must trust, and runs until it is stopped (SIGINT or SIGTERM).

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "testing/https_test_service.h"
#include "testing/wsdemo_invoice.h"

namespace {

constexpr const char* kUsage =
    "usage: wsdemo_service [--port N] [--cert-dir DIR] [--account-file INI] [--reply FILE]\n"
    "  --port N           port on 127.0.0.1 (default: any free port)\n"
    "  --cert-dir DIR     keep the certificate files there and reuse them next time\n"
    "                     (default: a temporary folder removed on exit)\n"
    "  --account-file INI accept only the account of the [account] section (user,\n"
    "                     password); without it every request is answered\n"
    "  --reply FILE       answer with this file instead of the built-in invoices\n";

struct Arguments {
  std::uint16_t nPort = 0;
  std::string cCertDir;
  std::string cAccountFile;
  std::string cReplyFile;
};

[[noreturn]] void usageError(const std::string& cMessage) {
  std::cerr << "wsdemo_service: " << cMessage << "\n" << kUsage;
  std::exit(2);
}

std::optional<std::uint16_t> portNumber(std::string_view cText) {
  unsigned nPort = 0;
  const auto [pEnd, error] = std::from_chars(cText.data(), cText.data() + cText.size(), nPort);
  if (error != std::errc() || pEnd != cText.data() + cText.size() || nPort > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(nPort);
}

Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int n = 1; n < argc; ++n) {
    const std::string_view cOption = argv[n];
    if (cOption == "--help" || cOption == "-h") {
      std::cout << kUsage;
      std::exit(0);
    }
    if (n + 1 >= argc) usageError("missing value or unknown option: " + std::string(cOption));
    const std::string cValue = argv[++n];
    if (cOption == "--port") {
      const std::optional<std::uint16_t> nPort = portNumber(cValue);
      if (!nPort) usageError("not a port number: " + cValue);
      arguments.nPort = *nPort;
    } else if (cOption == "--cert-dir") {
      arguments.cCertDir = cValue;
    } else if (cOption == "--account-file") {
      arguments.cAccountFile = cValue;
    } else if (cOption == "--reply") {
      arguments.cReplyFile = cValue;
    } else {
      usageError("unknown option: " + std::string(cOption));
    }
  }
  return arguments;
}

std::string_view trimmed(std::string_view cText) {
  const auto nFirst = cText.find_first_not_of(" \t\r");
  if (nFirst == std::string_view::npos) return {};
  return cText.substr(nFirst, cText.find_last_not_of(" \t\r") - nFirst + 1);
}

// Reads user and password from the [account] section of an INI file.
ws::ServiceAccount readAccount(const std::string& cFile) {
  std::ifstream file(cFile);
  if (!file) usageError("cannot read the account file " + cFile);
  ws::ServiceAccount account;
  bool lInAccount = false;
  for (std::string cLine; std::getline(file, cLine);) {
    const std::string_view cText = trimmed(cLine);
    if (cText.empty() || cText.front() == ';' || cText.front() == '#') continue;
    if (cText.front() == '[') {
      lInAccount = cText == "[account]";
      continue;
    }
    const auto nEquals = cText.find('=');
    if (!lInAccount || nEquals == std::string_view::npos) continue;
    const std::string_view cKey = trimmed(cText.substr(0, nEquals));
    const std::string cValue(trimmed(cText.substr(nEquals + 1)));
    if (cKey == "user") account.cUser = cValue;
    if (cKey == "password") account.cPassword = cValue;
  }
  if (account.cUser.empty() || account.cPassword.empty())
    usageError("no user and password in the [account] section of " + cFile);
  return account;
}

std::string readReply(const std::string& cFile) {
  std::ifstream file(cFile, std::ios::binary);
  if (!file) usageError("cannot read the reply file " + cFile);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = parseArguments(argc, argv);

  ws::HttpsTestServiceOptions options;
  options.nPort = arguments.nPort;
  options.certificateFolder = arguments.cCertDir;
  options.lReuseCertificates = true;
  if (!arguments.cAccountFile.empty()) options.account = readAccount(arguments.cAccountFile);
  options.defaultReply.cBody =
      arguments.cReplyFile.empty() ? ws::demoInvoiceReply() : readReply(arguments.cReplyFile);

  // The service thread inherits this mask, so the stop signals reach sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    ws::HttpsTestService service(std::move(options));
    std::cout << "port " << service.port() << "\n"
              << "ca " << service.caFile().string() << "\n"
              << "url " << service.url() << std::endl;
    int nSignal = 0;
    sigwait(&stopSignals, &nSignal);
    for (const ws::RecordedRequest& request : service.requests())
      std::cerr << "served " << request.cMethod << " " << request.cTarget << "\n";
  } catch (const std::exception& error) {
    std::cerr << "wsdemo_service: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
