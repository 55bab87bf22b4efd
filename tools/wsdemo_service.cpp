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
#include "platform/program_command_line.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: wsdemo_service [--port N] [--cert-dir DIR] [--account-file INI] [--reply FILE]\n"
    "\n"
    "A stand-in invoicing service on 127.0.0.1 for trying wscheck on one machine.\n"
    "Prints its port, the certificate authority a client must trust and its URL,\n"
    "and runs until it is stopped (SIGINT or SIGTERM).\n"
    "\n"
    "Options:\n"
    "  --port N           port on 127.0.0.1 (default: any free port)\n"
    "  --cert-dir DIR     keep the certificate files there and reuse them next time\n"
    "                     (default: a temporary folder removed on exit)\n"
    "  --account-file INI accept only the account of the [account] section (user,\n"
    "                     password); without it every request is answered\n"
    "  --reply FILE       answer with this file instead of the built-in invoices\n"
    "  --help             show this text and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0   stopped by a signal\n"
    "  1   a file cannot be read, or the service could not start\n"
    "  64  a wrong command line (one line says what is wrong)\n";

constexpr const char* kProgram = "wsdemo_service";

// The defaults double as "not given": port 0 stands for any free port and an empty string for an
// absent option, so "--reply" with an empty value acts like no "--reply" at all.
struct Arguments {
  std::uint16_t nPort = 0;
  std::string cCertDir;
  std::string cAccountFile;
  std::string cReplyFile;
};

// Ends the process with the status that rejectCommandLine gives, so callers may go on as if the
// bad case were gone. parseArguments relies on this when it reads *nPort right after the check.
[[noreturn]] void usageError(const std::string& cMessage) {
  std::exit(ws::rejectCommandLine(kProgram, cMessage));
}

[[noreturn]] void fileError(const std::string& cMessage) {
  std::cerr << kProgram << ": " << cMessage << "\n";
  std::exit(1);
}

// Parses into a wider type than the result, so that 70000 is read in full and refused by the range
// check instead of being cut to 16 bits.
std::optional<std::uint16_t> portNumber(std::string_view cText) {
  unsigned nPort = 0;
  const auto [pEnd, error] = std::from_chars(cText.data(), cText.data() + cText.size(), nPort);
  // The whole text must be digits: "80x" stops at the x and fails the end check, and an empty text
  // or "-1" fails in from_chars. "0" passes and means the same as giving no port.
  if (error != std::errc() || pEnd != cText.data() + cText.size() || nPort > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(nPort);
}

// Ends the process when the command line is wrong or asks for help.
Arguments parseArguments(int argc, char** argv) {
  const ws::ParsedCommandLine line = ws::readCommandLine(
      {.cName = kProgram,
       .cHelp = kHelp,
       .aOptions = {{"port", true}, {"cert-dir", true}, {"account-file", true}, {"reply", true}}},
      argc, argv);
  if (line.nExitNow) std::exit(*line.nExitNow);
  Arguments arguments;
  if (const std::optional<std::string> cPort = line.value("port")) {
    const std::optional<std::uint16_t> nPort = portNumber(*cPort);
    if (!nPort) usageError("not a port number: " + *cPort);
    arguments.nPort = *nPort;
  }
  arguments.cCertDir = line.value("cert-dir").value_or("");
  arguments.cAccountFile = line.value("account-file").value_or("");
  arguments.cReplyFile = line.value("reply").value_or("");
  return arguments;
}

// Returns a view into the caller's characters, so the line it was cut from must outlive it. The
// carriage return is in the set so that files with CRLF line ends read the same.
std::string_view trimmed(std::string_view cText) {
  const auto nFirst = cText.find_first_not_of(" \t\r");
  if (nFirst == std::string_view::npos) return {};
  return cText.substr(nFirst, cText.find_last_not_of(" \t\r") - nFirst + 1);
}

// Reads user and password from the [account] section of an INI file.
ws::ServiceAccount readAccount(const std::string& cFile) {
  std::ifstream file(cFile);
  if (!file) fileError("cannot read the account file " + cFile);
  ws::ServiceAccount account;
  bool lInAccount = false;
  for (std::string cLine; std::getline(file, cLine);) {
    const std::string_view cText = trimmed(cLine);
    if (cText.empty() || cText.front() == ';' || cText.front() == '#') continue;
    if (cText.front() == '[') {
      // The section name is compared exactly, after outer blanks are gone: "[Account]" or "[
      // account ]" counts as another section and switches reading off.
      lInAccount = cText == "[account]";
      continue;
    }
    // Splits at the first equals sign, so a value may hold more of them: "password = a=b" gives
    // the key "password" and the value "a=b". Lines before the first section header are skipped.
    const auto nEquals = cText.find('=');
    if (!lInAccount || nEquals == std::string_view::npos) continue;
    const std::string_view cKey = trimmed(cText.substr(0, nEquals));
    const std::string cValue(trimmed(cText.substr(nEquals + 1)));
    // A repeated key overwrites the earlier one, so the last value in the file counts, even across
    // two [account] sections.
    if (cKey == "user") account.cUser = cValue;
    if (cKey == "password") account.cPassword = cValue;
  }
  // An empty value counts as missing, so "password=" ends the program here with status 1.
  if (account.cUser.empty() || account.cPassword.empty())
    fileError("no user and password in the [account] section of " + cFile);
  return account;
}

// Reads in binary mode and through the stream buffer, so blanks and line ends reach the client
// unchanged. An empty file gives an empty reply body.
std::string readReply(const std::string& cFile) {
  std::ifstream file(cFile, std::ios::binary);
  if (!file) fileError("cannot read the reply file " + cFile);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = parseArguments(argc, argv);

  ws::HttpsTestServiceOptions options;
  options.nPort = arguments.nPort;
  options.certificateFolder = arguments.cCertDir;
  options.lReuseCertificates = true;
  // Both files are read before the service is built, so an unreadable one ends the program before
  // anything is printed on standard output. Without an account file the option stays unset and no
  // account is demanded.
  if (!arguments.cAccountFile.empty()) options.account = readAccount(arguments.cAccountFile);
  options.defaultReply.cBody =
      arguments.cReplyFile.empty() ? ws::demoInvoiceReply() : readReply(arguments.cReplyFile);

  // The service thread inherits this mask, so the stop signals reach sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This must come before the service is constructed, because a thread takes its mask at creation.
  // Unblocked, either signal would by default kill the process at once, and the service's
  // destructor would not run.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    ws::HttpsTestService service(std::move(options));
    // The closing endl flushes, so a script reading these lines through a pipe gets them while the
    // program waits.
    std::cout << "port " << service.port() << "\n"
              << "ca " << service.caFile().string() << "\n"
              << "url " << service.url() << std::endl;
    int nSignal = 0;
    // The main thread sleeps here until one of the two signals is pending, then goes on normally
    // and destroys the service at the end of the block.
    sigwait(&stopSignals, &nSignal);
    // The request list goes to standard error after the stop, which leaves just the port, ca and
    // url lines on standard output.
    for (const ws::RecordedRequest& request : service.requests())
      std::cerr << "served " << request.cMethod << " " << request.cTarget << "\n";
  } catch (const std::exception& error) {
    std::cerr << "wsdemo_service: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
