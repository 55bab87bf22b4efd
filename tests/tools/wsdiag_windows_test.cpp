// wsdiag.exe of the Windows build under Wine against the loopback service:
// the same report as the Linux wsdiag's for a good answer over both stacks
// (libcurl for Windows and the system's request object), a certificate
// expired, self-signed or for another host, and a refused account, and never the password or the
// Basic token in what it prints.
//
// Runs when WSCHECK_WSDIAG_EXE names the Windows build's wsdiag_loopback.exe
// (scripts/test-windows does); it then trusts the services' authorities in
// the system's certificate store for its own run, which Wine reads, so it
// needs root.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json/base64.h"
#include "testing/https_test_service.h"
#include "tests/support/child_process.h"
#include "tests/support/system_trust.h"
#include "tests/tools/wsdiag_fixture.h"

namespace ws {
namespace {

using test::answer;
using test::invoices;
const ServiceAccount& kAccount = test::kDiagAccount;

struct WindowsCase {
  const char* cName;
  // The service's options, given the URL of a second, trusted service on
  // another host.
  std::function<void(HttpsTestServiceOptions&, const std::string&)> adjust;
  const char* cState;
  const char* cFailedStep;  // "" when every step passes
  const char* cVerdictWords;
  int nExit;
  bool lTrusted = true;  // the service's authority is in the system's store
  // Further checks of the report and of what reached the service.
  std::function<void(const nlohmann::json&, const HttpsTestService&)> also = {};
};

const WindowsCase kCases[] = {
    {"good answer",
     [](HttpsTestServiceOptions& o, const std::string&) {
       o.defaultReply = answer(200, invoices());
     },
     "OK", "", "OK: the service answered 200 with 3 records over both stacks", 0},
    {"expired certificate",
     [](HttpsTestServiceOptions& o, const std::string&) {
       o.defaultReply = answer(200, invoices());
       o.eServerCertificate = ServerCertificate::Expired;
     },
     "CRITICAL", "TLS", "FAIL at TLS: the certificate of localhost expired on ", 2},
    {"self-signed certificate",
     [](HttpsTestServiceOptions& o, const std::string&) {
       o.eServerCertificate = ServerCertificate::SelfSigned;
     },
     "CRITICAL", "TLS", "FAIL at TLS: the certificate of localhost is self-signed", 2},
    {"certificate for another host",
     [](HttpsTestServiceOptions& o, const std::string&) {
       o.aCertificateNames = {"facturas.example.net"};
     },
     "CRITICAL", "TLS",
     "FAIL at TLS: the certificate of localhost is for facturas.example.net, not for localhost", 2},
    // The system's object would follow the redirect with the credentials:
    // it is kept from sending, and only libcurl's request carries them.
    {"redirect to another host",
     [](HttpsTestServiceOptions& o, const std::string& cElsewhere) {
       o.defaultReply = answer(302, "{}", {"Location: " + cElsewhere});
     },
     "CRITICAL", "request curl",
     "FAIL at request curl: the service redirects to another host, 127.0.0.1: ", 1, true,
     [](const nlohmann::json& report, const HttpsTestService& service) {
       EXPECT_TRUE(report["stacks"]["object"].value("error", "").starts_with("not sent"))
           << report["stacks"]["object"].dump();
       int nWithCredentials = 0;
       for (const RecordedRequest& request : service.requests())
         nWithCredentials += request.header("Authorization").has_value() ? 1 : 0;
       EXPECT_EQ(nWithCredentials, 1);
     }},
    {"refused account",
     [](HttpsTestServiceOptions& o, const std::string&) {
       o.defaultReply = answer(401, R"({"estado":"error","mensaje":"No autorizado"})",
                               {"WWW-Authenticate: Basic realm=\"facturación\""});
     },
     "CRITICAL", "account",
     "FAIL at account: the service refused the account ana.núñez; check wscheck.ini (realm "
     "\"facturación\")",
     1},
};

// A folder with a copy of the program and its settings file beside it: the
// first place the program looks, so the run needs nothing of the user's.
// Both stacks trust the system's store, which Wine reads from this machine's
// (no SSL_CERT_FILE, which would stand in for the store for libcurl).
class WindowsRun {
 public:
  explicit WindowsRun(const std::filesystem::path& program) {
    exe = std::filesystem::path(folder.path().toStdString()) / program.filename();
    std::filesystem::copy_file(program, exe);
    std::ofstream(exe.parent_path() / "wscheck.ini")
        << "[account]\nuser=" << kAccount.cUser << "\npassword=" << kAccount.cPassword << "\n";
  }
  test::ChildResult run(const std::string& cEndpoint) const {
    const char* cWine = std::getenv("WSCHECK_WINE");
    return test::runChild(cWine ? cWine : "/usr/bin/wine",
                          {exe.string(), "--json", "--endpoint", cEndpoint},
                          {{"WINEDEBUG", "-all"}, {"SSL_CERT_FILE", std::nullopt}},
                          exe.parent_path(), std::chrono::seconds(120));
  }

 private:
  QTemporaryDir folder;
  std::filesystem::path exe;
};

TEST(WsdiagWindows, reportsAsTheLinuxWsdiagDoesUnderWine) {
  const char* cProgram = std::getenv("WSCHECK_WSDIAG_EXE");
  if (!cProgram) GTEST_SKIP() << "WSCHECK_WSDIAG_EXE names no wsdiag.exe (scripts/test-windows)";
  HttpsTestServiceOptions elsewhereOptions;
  elsewhereOptions.defaultReply = answer(200, invoices());
  HttpsTestService elsewhere(elsewhereOptions);
  const std::string cElsewhere =
      "https://127.0.0.1:" + std::to_string(elsewhere.port()) + "/factura/ws_msvc.php";
  std::vector<std::unique_ptr<HttpsTestService>> aServices;
  std::vector<std::filesystem::path> aAuthorities{elsewhere.caFile()};
  for (const WindowsCase& windowsCase : kCases) {
    HttpsTestServiceOptions options;
    windowsCase.adjust(options, cElsewhere);
    aServices.push_back(std::make_unique<HttpsTestService>(options));
    if (windowsCase.lTrusted) aAuthorities.push_back(aServices.back()->caFile());
  }
  const test::SystemTrust trust(aAuthorities);
  const WindowsRun program(cProgram);
  const std::string cToken = base64Encode(kAccount.cUser + ":" + kAccount.cPassword);
  for (std::size_t n = 0; n < std::size(kCases); ++n) {
    const WindowsCase& windowsCase = kCases[n];
    SCOPED_TRACE(windowsCase.cName);
    const test::ChildResult child = program.run(aServices[n]->url());
    EXPECT_EQ(child.nExitCode, windowsCase.nExit) << child.cOut << child.cErr;
    const nlohmann::json report = nlohmann::json::parse(child.cOut, nullptr, false);
    ASSERT_TRUE(report.is_object()) << child.cOut << child.cErr;
    std::printf("%s: %s\n", windowsCase.cName, report.value("verdict", "").c_str());
    EXPECT_EQ(report.value("state", ""), windowsCase.cState);
    EXPECT_EQ(report["failed_step"].is_null() ? "" : report["failed_step"].get<std::string>(),
              windowsCase.cFailedStep);
    EXPECT_TRUE(report.value("verdict", "").starts_with(windowsCase.cVerdictWords))
        << report.value("verdict", "");
    if (windowsCase.nExit == 0) {
      for (const char* cStack : {"curl", "object"})
        EXPECT_TRUE(report["stacks"][cStack].value("answered", false)) << cStack;
      EXPECT_TRUE(report.value("same_answer", false));
    }
    if (windowsCase.also) windowsCase.also(report, *aServices[n]);
    for (const std::string& cSecret : {kAccount.cPassword, cToken}) {
      EXPECT_EQ(child.cOut.find(cSecret), std::string::npos) << "the output shows a secret";
      EXPECT_EQ(child.cErr.find(cSecret), std::string::npos) << "the output shows a secret";
    }
  }
  EXPECT_TRUE(elsewhere.requests().empty()) << "a request went to the other host";
}

}  // namespace
}  // namespace ws
