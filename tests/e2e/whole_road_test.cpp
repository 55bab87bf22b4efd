#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/https_test_service.h"
#include "testing/wsdemo_invoice.h"
#include "tests/support/child_process.h"
#include "tests/support/invoice_service.h"
#include "tests/support/scratch_folder.h"

// The whole program, start-up to exit code, against the loopback service:
// wscheck_e2e is wscheck built with its endpoint on WSCHECK_E2E_PORT and
// localhost as its probe host, and a window observer that prints what each
// window shows and closes it with a real key press.

namespace ws {
namespace {

namespace fs = std::filesystem;

// The account of config/wscheck.ini, which the build puts beside the programs.
const ServiceAccount kShippedAccount{"qorvendatix", "PwcKuraBin"};
// The top-level keys of the demo invoice reply, in document order.
const std::vector<std::string> kInvoiceKeys = {"estado",   "mensaje", "ejercicio", "emisor",
                                               "facturas", "totales", "generado"};

// The observer's lines that tell what the user saw: windows and their rows.
std::vector<std::string> seenLines(const test::ChildResult& run) {
  std::vector<std::string> aSeen;
  for (const std::string& cLine : run.outLines())
    if (!cLine.starts_with("step ")) aSeen.push_back(cLine);
  return aSeen;
}

std::vector<std::string> windowLines(const test::ChildResult& run) {
  std::vector<std::string> aWindows;
  for (const std::string& cLine : seenLines(run))
    if (!cLine.starts_with("row\t")) aWindows.push_back(cLine);
  return aWindows;
}

// The first cell of each row shown by the browser titled cTitle.
std::vector<std::string> browserKeys(const test::ChildResult& run, const std::string& cTitle) {
  std::vector<std::string> aKeys;
  bool lInside = false;
  for (const std::string& cLine : seenLines(run)) {
    if (!cLine.starts_with("row\t")) {
      lInside = cLine == "browser " + cTitle;
      continue;
    }
    if (lInside) aKeys.push_back(cLine.substr(4, cLine.find('\t', 4) - 4));
  }
  return aKeys;
}

std::ptrdiff_t lineAt(const test::ChildResult& run, const std::string& cLine) {
  const std::vector<std::string> aLines = run.outLines();
  const auto it = std::find(aLines.begin(), aLines.end(), cLine);
  return it == aLines.end() ? -1 : it - aLines.begin();
}

// Runs wscheck_e2e in cwd, trusting the authority in caFile when one is given.
test::ChildResult runWholeProgram(const fs::path& cwd, const std::optional<fs::path>& caFile,
                                  std::map<std::string, std::optional<std::string>> aEnv = {}) {
  aEnv.emplace("QT_QPA_PLATFORM", "offscreen");
  aEnv.emplace("SSL_CERT_FILE", caFile ? std::optional(caFile->string()) : std::nullopt);
  return test::runChild(WSCHECK_E2E_PROGRAM, {}, aEnv, cwd);
}

class WholeRoad : public ::testing::Test {
 protected:
  WholeRoad() : service(test::invoiceService(kShippedAccount)) {}

  test::ScratchFolder work;
  HttpsTestService service;
};

TEST_F(WholeRoad, bothQueriesShowTheInvoicesInTurn_andTheProgramEndsWithZero) {
  const test::ChildResult run = runWholeProgram(work.path(), service.caFile());

  ASSERT_FALSE(run.lTimedOut) << run.cOut;
  EXPECT_EQ(run.nExitCode, 0) << run.cErr;
  EXPECT_EQ(windowLines(run),
            (std::vector<std::string>{"browser SIN CURL", "browser USANDO LA CURL"}))
      << run.cOut;
  EXPECT_EQ(browserKeys(run, "SIN CURL"), kInvoiceKeys);
  EXPECT_EQ(browserKeys(run, "USANDO LA CURL"), kInvoiceKeys);
  // Start-up before the first window, shutdown after the last.
  EXPECT_LT(lineAt(run, "step GDIPLUSSTART"), lineAt(run, "browser SIN CURL"));
  EXPECT_GT(lineAt(run, "step GDIPLUSEND"), lineAt(run, "browser USANDO LA CURL"));
  EXPECT_GT(lineAt(run, "step release"), lineAt(run, "step GDIPLUSEND"));

  const std::vector<RecordedRequest> requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string cToken = basicToken(kShippedAccount);
  EXPECT_EQ(requests[0].header("authorization"), "Basic " + cToken);
  EXPECT_EQ(requests[1].header("authorization"), "Basic " + cToken);
  EXPECT_NE(std::find(requests[0].aHeaderLines.begin(), requests[0].aHeaderLines.end(),
                      "authorization: Basic " + cToken),
            requests[0].aHeaderLines.end())
      << "the first query goes through the request object, lower-case names";
  EXPECT_NE(std::find(requests[1].aHeaderLines.begin(), requests[1].aHeaderLines.end(),
                      "Authorization: Basic " + cToken),
            requests[1].aHeaderLines.end())
      << "the second through libcurl";
  EXPECT_FALSE(fs::exists(work.path() / "error.log"));
}

TEST_F(WholeRoad, failureAfterTheSend_reachesTheHandler_andItsQuitEndsTheProgramWithOne) {
  const test::ChildResult run =
      runWholeProgram(work.path(), service.caFile(), {{"WSCHECK_E2E_FAULT", "responsetext"}});

  ASSERT_FALSE(run.lTimedOut) << run.cOut;
  EXPECT_EQ(run.nExitCode, 1) << run.cErr;
  const std::vector<std::string> aSeen = seenLines(run);
  ASSERT_FALSE(aSeen.empty()) << run.cOut;
  EXPECT_TRUE(aSeen.front().starts_with("dialog ws::ErrorDialog ")) << run.cOut;
  std::vector<std::string> aButtons;
  std::copy_if(aSeen.begin(), aSeen.end(), std::back_inserter(aButtons),
               [](const std::string& cLine) { return cLine.starts_with("button "); });
  EXPECT_NE(std::find(aButtons.begin(), aButtons.end(), "button Quit"), aButtons.end()) << run.cOut;
  for (const char* cChoice : {"button Retry", "button Default"})
    EXPECT_EQ(std::find(aButtons.begin(), aButtons.end(), cChoice), aButtons.end()) << run.cOut;
  EXPECT_EQ(std::count_if(aSeen.begin(), aSeen.end(),
                          [](const std::string& cLine) { return cLine.starts_with("browser "); }),
            0)
      << "neither query's browser opens";
  const std::vector<std::string> aLines = run.outLines();
  EXPECT_EQ(std::count(aLines.begin(), aLines.end(), "step GDIPLUSEND"), 1);
  EXPECT_EQ(service.requests().size(), 1u) << "the first query sent; the second never ran";

  const std::string cReport = test::fileText(work.path() / "error.log");
  EXPECT_NE(cReport.find("RESPONSETEXT"), std::string::npos) << cReport;
  // Every class the run made objects of, the wrapper's base class first.
  const std::string cClasses = cReport.substr(cReport.find("Classes in use:\r\n"));
  const auto nBase = cClasses.find(" WIN_OLEAUTO\r\n");
  EXPECT_NE(nBase, std::string::npos) << cClasses;
  EXPECT_LT(nBase, cClasses.find(" TOLEAUTO\r\n")) << cClasses;
  EXPECT_NE(cClasses.find(" ERROR\r\n"), std::string::npos) << cClasses;
  for (const std::string& cSecret : {kShippedAccount.cPassword, basicToken(kShippedAccount)})
    EXPECT_EQ(cReport.find(cSecret), std::string::npos) << "the report shows no credentials";
}

TEST_F(WholeRoad, withoutItsAccountSettings_theProgramSaysWhyOnce_sendsNothing_andEndsWithOne) {
  // The program alone in a folder of its own: no wscheck.ini beside it, none
  // in the user's configuration folder and no template to make one from.
  const fs::path program = work.path() / "wscheck_e2e";
  fs::copy_file(WSCHECK_E2E_PROGRAM, program);
  const fs::path config = work.path() / "config";
  const std::map<std::string, std::optional<std::string>> aEnv = {
      {"QT_QPA_PLATFORM", "offscreen"},
      {"SSL_CERT_FILE", service.caFile().string()},
      {"XDG_CONFIG_HOME", config.string()}};
  const test::ChildResult run = test::runChild(program, {}, aEnv, work.path());

  ASSERT_FALSE(run.lTimedOut) << run.cOut;
  EXPECT_EQ(run.nExitCode, 1);
  const std::string cWhy = "no settings file: neither " + (work.path() / "wscheck.ini").string() +
                           " nor " + (config / "wscheck/wscheck.ini").string() + " exists";
  EXPECT_EQ(seenLines(run), std::vector<std::string>{"message Stop: " + cWhy});
  EXPECT_NE(run.cErr.find("wscheck: " + cWhy + "\n"), std::string::npos) << run.cErr;
  EXPECT_TRUE(service.requests().empty());
  EXPECT_FALSE(fs::exists(config));
}

TEST(WholeRoadWithoutService, firstSendFailsWithItsMessages_secondShowsAnEmptyMap_andEndsWithZero) {
  const test::ScratchFolder work;
  // No service listens on the port.
  const test::ChildResult run = runWholeProgram(work.path(), std::nullopt);

  ASSERT_FALSE(run.lTimedOut) << run.cOut;
  EXPECT_EQ(run.nExitCode, 0) << run.cErr;
  EXPECT_EQ(seenLines(run), (std::vector<std::string>{
                                "message Information: No Se Pudo Enviar Solicitud",
                                "message Information: Respuesa del servidor no valida",
                                "browser SIN CURL",
                                "row\t",
                                "browser USANDO LA CURL",
                            }))
      << run.cOut;
}

}  // namespace
}  // namespace ws
