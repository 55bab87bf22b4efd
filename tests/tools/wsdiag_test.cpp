/*
 * Drives the diagnosis through a table of service faults and checks which step fails, the
 * verdict's words, the exit code and the state. Each case sets up a loopback HTTPS service, queues
 * one reply for each of the two stacks, runs the diagnosis in-process and compares the report with
 * its JSON and its printed step lines. Separate tests look at a good run in detail, at missing
 * settings, and at the built program's command line. The service must be running, its CA file
 * trusted and the shortened policy in place before a run begins, and all three must last until it
 * ends.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "net/transport_policy.h"
#include "testing/https_test_service.h"
#include "testing/service_account.h"
#include "tests/support/scoped_cert_file.h"
#include "tests/support/tool_output.h"
#include "tests/tools/wsdiag_fixture.h"
#include "tools/diagnosis.h"
#include "tools/diagnosis_text.h"

// wsdiag's steps in-process against the loopback HTTPS service, one
// misbehaving service at a time: each must fail at the step that names the
// cause, say so in its verdict and give the exit code of its kind, and no
// output may hold the password or the Basic token, not even when the
// service echoes the password back. The stall window is shortened through
// the policy's seam, so a silent service costs a second and a half.

namespace ws {
namespace {

using test::answer;
using test::invoices;
using test::WsdiagRun;
// The same account that the fixture writes to the settings file, so the search for leaked secrets
// looks for what the run really used.
const ServiceAccount& kAccount = test::kDiagAccount;
constexpr std::chrono::milliseconds kWindow = test::kDiagWindow;

// Chooses the address a case asks: the running service, a loopback port with no listener, or a
// name under .invalid, a top-level domain reserved so that it never resolves.
enum class Where { Service, ClosedPort, InvalidName };

// A row of the table. An empty adjust keeps the service's usual options and an empty aReplies
// leaves the default good answer; the state is Critical unless the row says otherwise, so rows
// that pass must name Ok themselves.
struct DiagCase {
  const char* cName;
  std::function<void(HttpsTestServiceOptions&)> adjust;
  std::vector<ScriptedReply> aReplies;  // in order: libcurl's, then the request object's
  Where eWhere;
  const char* cFailingStep;  // "" when every step passes
  const char* cVerdictWords;
  int nExit;
  DiagState eState = DiagState::Critical;
  std::uint64_t nCap = 0;  // a reply size cap for the run; 0 leaves the settings'
  // Further checks of what the report says.
  std::function<void(const DiagnosisReport&)> also = {};
};

// Returns a reference into the report, so the report has to outlive it. A missing stack throws,
// which ends the test as a failure, because there is nothing a reference could point to.
const StackOutcome& stackOf(const DiagnosisReport& report, const std::string& cStack) {
  for (const StackOutcome& outcome : report.aStacks)
    if (outcome.cStack == cStack) return outcome;
  throw std::runtime_error("no stack " + cStack);
}

// A missing step gives a text in brackets instead of an error, so the comparison in the caller
// fails and shows which step was not there.
std::string detailOf(const DiagnosisReport& report, const std::string& cStep) {
  for (const DiagnosisStep& step : report.aSteps)
    if (step.cStep == cStep) return step.cDetail;
  return "(no step " + cStep + ")";
}

// Status and body are those of a good answer, so whatever goes wrong comes from the fault or the
// extra headers alone.
ScriptedReply faulty(ReplyFault fault, std::vector<std::string> aExtra = {}) {
  return {200, "application/json", invoices(), fault, std::move(aExtra)};
}

// Both stacks got the same cut: what arrived is told for each, and the
// comparison says that neither got a whole answer.
void bothCutAtHalf(const DiagnosisReport& report) {
  for (const StackOutcome& outcome : report.aStacks) {
    EXPECT_TRUE(outcome.lHeadReceived) << outcome.cStack;
    EXPECT_EQ(outcome.nStatus, 200) << outcome.cStack;
    // The announced length is that of the whole body while only half of it arrives. This pair of
    // figures is what lets the report tell a cut from a short answer.
    EXPECT_EQ(outcome.nAnnouncedBytes, static_cast<std::int64_t>(invoices().size()));
    EXPECT_EQ(outcome.nBytes, invoices().size() / 2) << outcome.cStack;
    EXPECT_GE(outcome.nFirstByteMs, 0) << outcome.cStack;
  }
  EXPECT_EQ(detailOf(report, "compare"), "neither stack got a whole answer");
}

const std::string kSecondHalf = std::to_string(invoices().size() / 2) + " of " +
                                std::to_string(invoices().size()) + " (status 200)";

void PrintTo(const DiagCase& c, std::ostream* pOut) {
  *pOut << c.cName;
}

// Rows give replies in pairs because each stack sends its own request. When both stacks fail, the
// first failing step is "request curl", as libcurl goes first; a fault in the second reply alone
// shows at "request object" or at "compare".
const DiagCase kCases[] = {
    {"goodAnswer",
     {},
     {answer(200, invoices()), answer(200, invoices())},
     Where::Service,
     "",
     "OK: the service answered 200 with 3 records over both stacks",
     0,
     DiagState::Ok},
    {"refusedPort", {}, {}, Where::ClosedPort, "connect", "nothing answers at localhost port", 2},
    {"nameUnderInvalid",
     {},
     {},
     Where::InvalidName,
     "names",
     "the name facturas.invalid does not exist",
     2},
    {"silentServer",
     {},
     {{200, "application/json", invoices(), ReplyFault::StallBeforeReply},
      {200, "application/json", invoices(), ReplyFault::StallBeforeReply}},
     Where::Service,
     "request curl",
     "libcurl: nothing at all came for 1.5 s after the request",
     1},
    {"acceptsButNeverStartsTls",
     [](HttpsTestServiceOptions& o) { o.eConnectionFault = ConnectionFault::NeverStartTls; },
     {},
     Where::Service,
     "TLS",
     "failed: no TLS answer within 1.5 s",
     2},
    {"selfSignedCertificate",
     [](HttpsTestServiceOptions& o) { o.eServerCertificate = ServerCertificate::SelfSigned; },
     {},
     Where::Service,
     "TLS",
     "the certificate of localhost is self-signed",
     2},
    {"expiredCertificate",
     [](HttpsTestServiceOptions& o) { o.eServerCertificate = ServerCertificate::Expired; },
     {},
     Where::Service,
     "TLS",
     "the certificate of localhost expired on ",
     2},
    {"certificateForAnotherHost",
     [](HttpsTestServiceOptions& o) { o.aCertificateNames = {"facturas.example.net"}; },
     {},
     Where::Service,
     "TLS",
     "the certificate of localhost is for facturas.example.net, not for localhost",
     2},
    {"refusedAccountWithChallenge",
     {},
     {answer(401, R"({"estado":"error","mensaje":"No autorizado"})",
             {"WWW-Authenticate: Basic realm=\"facturación\""}),
      answer(401, R"({"estado":"error","mensaje":"No autorizado"})",
             {"WWW-Authenticate: Basic realm=\"facturación\""})},
     Where::Service,
     "account",
     "the service refused the account ana.núñez; check wscheck.ini (realm \"facturación\")",
     1},
    // The service echoes the password: the verdict shows it scrubbed.
    {"serverErrorWithJsonBody",
     {},
     {answer(500, R"({"estado":"error","mensaje":"Sin base de datos para Clave-Ñandú-2026"})"),
      answer(500, R"({"estado":"error","mensaje":"Sin base de datos para Clave-Ñandú-2026"})")},
     Where::Service,
     "reply",
     "the service answered 500: \"Sin base de datos para (secret)\"",
     1},
    {"redirect",
     {},
     {answer(302, "{}", {"Location: https://otro.example.net/factura/ws_msvc.php"}),
      answer(302, "{}", {"Location: https://otro.example.net/factura/ws_msvc.php"})},
     Where::Service,
     "request curl",
     "the service redirects to another host, otro.example.net: "
     "https://otro.example.net/factura/ws_msvc.php (302); wscheck never follows a redirect",
     1},
    {"stacksDecodeDifferently",
     {},
     {answer(200, invoices()), answer(200, invoices("Pe\\u00f1alara S.A."))},
     Where::Service,
     "compare",
     "first differing at $.facturas[2].cliente",
     1},
    {"cutShortForOneStackOnly",
     {},
     {answer(200, invoices()), {200, "application/json", invoices(), ReplyFault::CutBodyShort}},
     Where::Service,
     "request object",
     "the request object: the answer was cut short at byte ",
     1,
     DiagState::Critical,
     0,
     [](const DiagnosisReport& report) {
       // Only the second reply was cut, so the comparison has to name libcurl as the stack with
       // the whole answer.
       EXPECT_EQ(detailOf(report, "compare"), "only libcurl got a whole answer");
     }},
    {"cutShortOfItsLength",
     {},
     {faulty(ReplyFault::CutBodyShort), faulty(ReplyFault::CutBodyShort)},
     Where::Service,
     "request curl",
     "libcurl: the answer was cut short at byte ",
     1,
     DiagState::Critical,
     0,
     bothCutAtHalf},
    {"headThenSilence",
     {},
     {faulty(ReplyFault::StallInBody), faulty(ReplyFault::StallInBody)},
     Where::Service,
     "request curl",
     "libcurl: the service sent the head (status 200) and ",
     1,
     DiagState::Critical,
     0,
     [](const DiagnosisReport& report) {
       // The verdict speaks of libcurl only, so the loop makes sure that the request object saw
       // the same stall after the same half of the body.
       for (const StackOutcome& outcome : report.aStacks) {
         EXPECT_EQ(outcome.eFault, StackFault::Stalled) << outcome.cStack;
         EXPECT_EQ(outcome.nBytes, invoices().size() / 2) << outcome.cStack;
       }
       // The 1.5 s in the text is the shortened window of 1500 ms, which shows that the verdict
       // takes the figure from the policy in force.
       EXPECT_NE(report.cVerdict.find("of the body, then less than 1,024 bytes for 1.5 s"),
                 std::string::npos);
     }},
    {"oneByteAtATime",
     {},
     {faulty(ReplyFault::Trickle), faulty(ReplyFault::Trickle)},
     Where::Service,
     "request curl",
     "then less than 1,024 bytes for 1.5 s",
     1,
     DiagState::Critical,
     0,
     [](const DiagnosisReport& report) {
       // Bytes do keep coming here, but too slowly, and the request object must call that a stall
       // as well.
       EXPECT_EQ(stackOf(report, "object").eFault, StackFault::Stalled);
     }},
    {"megabyteOfHeaders",
     {},
     {faulty(ReplyFault::HugeHead), faulty(ReplyFault::HugeHead)},
     Where::Service,
     "request curl",
     "libcurl: the answer's headers are too large",
     1,
     DiagState::Critical,
     0,
     [](const DiagnosisReport& report) {
       // The headers are refused for their size by both stacks, each with its own limit check; the
       // verdict covers the first and this line the second.
       EXPECT_EQ(stackOf(report, "object").eFault, StackFault::HeadTooLarge);
     }},
    {"gzipCoded",
     {},
     {faulty(ReplyFault::None, {"Content-Encoding: gzip"}),
      faulty(ReplyFault::None, {"Content-Encoding: gzip"})},
     Where::Service,
     "request curl",
     "libcurl: the service answered 200, but the answer came in the content coding \"gzip\"",
     1,
     DiagState::Critical,
     0,
     [](const DiagnosisReport& report) {
       // The body is plain JSON under a gzip label, so the header by itself must be enough for the
       // request object to refuse it.
       EXPECT_EQ(stackOf(report, "object").eFault, StackFault::CodingRefused);
     }},
    {"endlessBodyPastTheCap",
     {},
     {faulty(ReplyFault::Endless), faulty(ReplyFault::Endless)},
     Where::Service,
     "request curl",
     "libcurl: the service answered 200, but the answer is larger than the reply size cap of "
     "65536 bytes",
     1,
     DiagState::Critical,
     64 * 1024,
     [](const DiagnosisReport& report) {
       // The row's cap of 64 * 1024 is the 65536 bytes the verdict names. The body has no end, so
       // the run can finish only if each stack stops at the cap.
       EXPECT_EQ(stackOf(report, "object").eFault, StackFault::PastCap);
     }},
    {"closedWithoutAnswer",
     {},
     {faulty(ReplyFault::CloseWithoutReply), faulty(ReplyFault::CloseWithoutReply)},
     Where::Service,
     "request curl",
     "libcurl: the service closed the connection without an answer",
     1},
    {"closeDelimitedCutWithoutCloseNotice",
     {},
     {faulty(ReplyFault::CloseDelimitedCut), faulty(ReplyFault::CloseDelimitedCut)},
     Where::Service,
     "request curl",
     "bytes without TLS's close notice, so it may be cut short (status 200)",
     1},
    {"plainHttpOnTheTlsPort",
     [](HttpsTestServiceOptions& o) { o.eConnectionFault = ConnectionFault::PlainHttp; },
     {},
     Where::Service,
     "TLS",
     " of localhost answers without TLS",
     2},
    {"garbageForTheHandshake",
     [](HttpsTestServiceOptions& o) { o.eConnectionFault = ConnectionFault::GarbageHandshake; },
     {},
     Where::Service,
     "TLS",
     " of localhost answers without TLS",
     2},
    {"redirectToItself",
     {},
     {answer(302, "{}", {"Location: /factura/ws_msvc.php"}),
      answer(302, "{}", {"Location: /factura/ws_msvc.php"})},
     Where::Service,
     "request curl",
     "/factura/ws_msvc.php (302), the very address asked (a redirect loop); only the service can "
     "mend it",
     1,
     DiagState::Critical,
     0,
     [](const DiagnosisReport& report) {
       // The verdict leaves the mending to the service alone, so the word must not turn up beside
       // that advice.
       EXPECT_EQ(report.cVerdict.find("built"), std::string::npos) << report.cVerdict;
     }},
    {"badRequest",
     {},
     {answer(400, R"({"estado":"error","mensaje":"Falta el año"})"),
      answer(400, R"({"estado":"error","mensaje":"Falta el año"})")},
     Where::Service,
     "reply",
     "the service answered 400: \"Falta el año\"; the service rejected the request",
     1},
    // The records are the invoices under the main key, not another array
    // that comes first or is longer.
    {"recordsUnderTheMainKey",
     {},
     {answer(200, R"({"avisos":["a","b","c","d","e"],)" + invoices().substr(1)),
      answer(200, R"({"avisos":["a","b","c","d","e"],)" + invoices().substr(1))},
     Where::Service,
     "",
     "OK: the service answered 200 with 3 records over both stacks",
     0,
     DiagState::Ok},
};

// No verdict may carry a text of the TLS or HTTP library: the step's detail
// keeps it for whoever wants it.
void expectNoLibraryText(const std::string& cVerdict) {
  // Goes through libcurl's error codes from 1, as 0 means success, and looks for the text of each
  // in the verdict.
  for (int nCode = 1; nCode < CURL_LAST; ++nCode) {
    const std::string cText = curl_easy_strerror(static_cast<CURLcode>(nCode));
    // Texts of up to 12 characters are skipped, since such short words may stand in a verdict by
    // chance, and so is the filler text for codes without a message.
    if (cText.size() > 12 && !cText.starts_with("Unknown error")) {
      EXPECT_EQ(cVerdict.find(cText), std::string::npos) << cText << " in: " << cVerdict;
    }
  }
  // Pieces of OpenSSL's messages. The verdict's own "is self-signed" does not contain "self-signed
  // certificate", so the plain wording passes.
  for (const char* cOpenSsl : {"routines", "error:", "wrong version number", "packet length",
                               "unable to get local issuer", "self-signed certificate"})
    EXPECT_EQ(cVerdict.find(cOpenSsl), std::string::npos) << cOpenSsl << " in: " << cVerdict;
}

// A port on loopback that nothing listens on.
std::uint16_t closedPort() {
  // The port in the zeroed address is 0, which makes the system pick a free one at bind. The
  // socket is closed without ever listening, so a connection to that port is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // getsockname reads this as the room available and writes back the length used, so it must be
  // set before the call.
  socklen_t nLength = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &nLength);
  ::close(fd);
  // The port is stored in network byte order and the URL needs it as an ordinary number.
  return ntohs(address.sin_port);
}

// Joins the fixture's settings file and options with a table row as parameter, so every case gets
// a folder and a settings file of its own.
class WsdiagSteps : public WsdiagRun, public ::testing::WithParamInterface<DiagCase> {};

TEST_P(WsdiagSteps, failsAtTheStepThatNamesTheCause) {
  const DiagCase& c = GetParam();
  HttpsTestServiceOptions serviceOptions;
  // Answers the requests of rows that queue nothing; most of those rows fail before a request is
  // sent.
  serviceOptions.defaultReply = answer(200, invoices());
  if (c.adjust) c.adjust(serviceOptions);
  HttpsTestService service(serviceOptions);
  for (const ScriptedReply& reply : c.aReplies)
    service.queueReply(reply);

  const ScopedCertFile trust(service.caFile().string());
  // Starts from the policy in force and changes only what the case needs, so the other limits stay
  // as they are in ordinary use.
  TransportPolicy policy = transportPolicy();
  policy.nStallWindow = kWindow;
  if (c.nCap) policy.nMaxReplyBytes = c.nCap;
  // Holds the changed policy for the rest of this test's scope. It must exist before the run
  // starts, or a silent service would be waited for through the full window.
  const ScopedTransportPolicy shortWindow(policy);

  // Only the first branch reaches the scripted service. It runs in the other two cases as well,
  // but the address leads elsewhere.
  DiagnosisOptions options =
      optionsFor(c.eWhere == Where::Service ? service.url()
                 : c.eWhere == Where::ClosedPort
                     ? "https://localhost:" + std::to_string(closedPort()) + "/factura/ws_msvc.php"
                     : "https://facturas.invalid/factura/ws_msvc.php");
  std::string cPrinted;
  // Gathers the lines as a user would see them while the steps finish. They serve as the message
  // when a check fails and are searched for secrets at the end.
  options.onStep = [&](const DiagnosisStep& step) { cPrinted += stepLine(step) + "\n"; };
  const DiagnosisReport report = runDiagnosis(options);

  // Takes the first step that is not ok, since later steps such as the comparison may still be in
  // the list after it. Nothing failed leaves the text empty, which matches the empty cFailingStep
  // of a passing row.
  std::string cFailed;
  for (const DiagnosisStep& step : report.aSteps)
    if (!step.lOk) {
      cFailed = step.cStep;
      break;
    }
  EXPECT_EQ(cFailed, c.cFailingStep) << cPrinted;
  EXPECT_NE(report.cVerdict.find(c.cVerdictWords), std::string::npos) << report.cVerdict;
  EXPECT_EQ(report.cVerdict.starts_with("OK: "), c.nExit == 0);
  EXPECT_EQ(report.nExitCode, c.nExit);
  EXPECT_EQ(report.lOk, c.nExit == 0);
  EXPECT_EQ(report.eState, c.eState);
  EXPECT_EQ(report.cFailedStep, c.cFailingStep);
  // Runs for every row, so a new kind of failure cannot bring a library's wording into the verdict
  // unnoticed.
  expectNoLibraryText(report.cVerdict);
  if (c.also) c.also(report);

  const std::string cJson = reportJson(report);
  const nlohmann::json parsed = nlohmann::json::parse(cJson);
  EXPECT_EQ(parsed.at("ok").get<bool>(), c.nExit == 0);
  EXPECT_EQ(parsed.at("verdict").get<std::string>(), report.cVerdict);
  // Every step of the report must be in the JSON. The sizes are compared before the loop, which
  // would pass without a check on an empty list.
  ASSERT_EQ(parsed.at("steps").size(), report.aSteps.size());
  for (const auto& step : parsed.at("steps")) {
    EXPECT_TRUE(step.at("step").is_string() && step.at("ok").is_boolean() &&
                step.at("ms").is_number() && step.at("detail").is_string());
  }
  EXPECT_TRUE(parsed.at("stacks").is_object());
  EXPECT_EQ(parsed.at("same_answer").get<bool>(), report.lSameAnswer);
  // Exit code 0 requires equal answers, but not the other way round: two identical 500 replies are
  // the same answer and still a failure.
  EXPECT_TRUE(c.nExit != 0 || report.lSameAnswer);

  // Searches the step lines, the verdict and the JSON for the password and for its encoded form,
  // since finding no plain password says nothing about the Basic token.
  for (const std::string& cOut : {cPrinted, report.cVerdict, cJson})
    for (const std::string& cSecret : {kAccount.cPassword, basicToken(kAccount)})
      EXPECT_EQ(cOut.find(cSecret), std::string::npos) << c.cName << ": " << cOut;
}

// Each row's cName ends its test's name, so a single case can be picked with a test filter; the
// names must be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(Loopback, WsdiagSteps, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.cName); });

// The good run tells what both stacks got: status, timing, bytes, type and
// the same hash of the same body.
TEST_F(WsdiagRun, goodRunDescribesBothStacksAndTheReply) {
  HttpsTestServiceOptions serviceOptions;
  // Puts a UTF-8 byte-order mark, three bytes, in front of the body.
  serviceOptions.defaultReply = answer(200, "\xEF\xBB\xBF" + invoices());
  HttpsTestService service(serviceOptions);
  const ScopedCertFile trust(service.caFile().string());
  const DiagnosisOptions options = optionsFor(service.url());
  const DiagnosisReport report = runDiagnosis(options);
  ASSERT_EQ(report.nExitCode, 0) << report.cVerdict;
  ASSERT_EQ(report.aStacks.size(), 2u);
  for (const StackOutcome& outcome : report.aStacks) {
    EXPECT_EQ(outcome.nStatus, 200);
    EXPECT_EQ(outcome.cContentType, "application/json; charset=utf-8");
    // The mark is not counted: the figure is the size of the invoices alone, and the mark is
    // reported in the reply's step instead.
    EXPECT_EQ(outcome.nBytes, invoices().size());
    // Both are compared with the first stack's hash, so the second round is the one that shows the
    // bodies to be equal.
    EXPECT_EQ(outcome.cSha256, report.aStacks[0].cSha256);
  }
  EXPECT_GE(report.aStacks[0].nFirstByteMs, 0);
  // The service got the program's request over each stack, once.
  ASSERT_EQ(service.requests().size(), 2u);
  for (const RecordedRequest& request : service.requests())
    EXPECT_FALSE(refusalFor(request, kAccount).has_value());
  std::string cSteps;
  for (const DiagnosisStep& step : report.aSteps)
    cSteps += stepLine(step) + "\n";
  // One phrase or more from each stage, from the settings through name, TLS and reply to the
  // comparison. They are searched in the joined lines, so a phrase may move to another step
  // without failing the test.
  for (const char* cWords :
       {"account ana.núñez, password set", "localhost → ", "TLSv1.3", "host name matches",
        "status 200", "map of 2 keys: estado, facturas[3]", "byte-order mark", "charset utf-8",
        "same status, same body"})
    EXPECT_NE(cSteps.find(cWords), std::string::npos) << cWords << "\n" << cSteps;
}

TEST_F(WsdiagRun, missingAccountIsALocalProblemAndSendsNothing) {
  // The service is up and reachable on purpose: a count of zero connections then proves that the
  // run held back, not that it could not connect.
  HttpsTestService service;
  // Replaces the settings from SetUp with a user that has no password.
  std::ofstream(settingsFile()) << "[account]\nuser=ana\n";
  const DiagnosisOptions options = optionsFor(service.url());
  const DiagnosisReport report = runDiagnosis(options);
  EXPECT_EQ(report.nExitCode, 2);
  // A single step means that the run ended at the settings. The check has to stop the test if it
  // fails, because the next line reads the first element.
  ASSERT_EQ(report.aSteps.size(), 1u);
  EXPECT_EQ(report.aSteps[0].cStep, "settings");
  EXPECT_TRUE(report.cVerdict.starts_with("FAIL at settings: ")) << report.cVerdict;
  EXPECT_EQ(service.connections(), 0);
}

// Without a file, the verdict names every place wscheck looks, in its order.
TEST_F(WsdiagRun, missingSettingsFileNamesTheSearchOrder) {
  // The run ends at the settings, so this address is never asked and needs no service behind it.
  DiagnosisOptions options = optionsFor("https://localhost:9/factura/ws_msvc.php");
  // Neither subfolder is ever created in the temporary folder, so both places are sure to be
  // empty.
  const std::filesystem::path beside = folder.filePath("bin/wscheck.ini").toStdString();
  const std::filesystem::path user = folder.filePath("config/wscheck/wscheck.ini").toStdString();
  options.settingsFile = user;
  // The order of this list is the order the verdict has to give, with "then at" between the two
  // places.
  options.aSettingsPlaces = {beside, user};
  const DiagnosisReport report = runDiagnosis(options);
  EXPECT_EQ(report.eState, DiagState::Unknown);
  EXPECT_EQ(report.cFailedStep, "settings");
  EXPECT_NE(report.cVerdict.find("looks for it at " + beside.string() + ", then at " +
                                 user.string() + ", and none is there"),
            std::string::npos)
      << report.cVerdict;
}

using test::ToolRun;

ToolRun wsdiag(const QStringList& args) {
  return test::runTool(WSDIAG_PATH, args);
}

// --help, --version and unknown options: command_line_manners_test.cpp.
TEST(WsdiagCommandLine, wrongValuesExit64WithOneLine) {
  // Covers an unknown option, an unknown stack, a missing value, a plain http address, an address
  // with credentials in it and a stray argument. The stack name with a line feed checks that an
  // echoed value cannot split the message into two lines.
  for (const QStringList& args :
       {QStringList{"--verbose"}, QStringList{"--stack", "fast"}, QStringList{"--stack"},
        QStringList{"--stack", "fast\nslow"},
        QStringList{"--endpoint", "http://localhost/factura/ws_msvc.php"},
        QStringList{"--endpoint=https://user:pw@localhost/x"}, QStringList{"extra"}}) {
    const ToolRun run = wsdiag(args);
    EXPECT_EQ(run.nExit, 64) << args.join(' ').toStdString();
    EXPECT_EQ(run.cOut, "");
    EXPECT_TRUE(run.cErr.starts_with("wsdiag: ")) << run.cErr;
    EXPECT_EQ(std::count(run.cErr.begin(), run.cErr.end(), '\n'), 1) << run.cErr;
  }
}

// The built program against the service, as a user runs it: lines as steps
// finish and the verdict last, or one JSON object.
TEST(WsdiagCommandLine, runsHeadlessAgainstTheService) {
  HttpsTestServiceOptions serviceOptions;
  // The runs below name no settings file and the fixture's own account plays no part, so the
  // service must expect a different account from the one the in-process tests use.
  serviceOptions.account = ServiceAccount{"qorvendatix", "PwcKuraBin"};  // config/wscheck.ini
  serviceOptions.defaultReply = answer(200, invoices());
  HttpsTestService service(serviceOptions);
  const ScopedCertFile trust(service.caFile().string());
  const QString endpoint = QString::fromStdString(service.url());
  const ToolRun text = wsdiag({"--endpoint", endpoint});
  EXPECT_EQ(text.nExit, 0) << text.cOut << text.cErr;
  // The leading line feed demands that the verdict starts a line of its own after at least one
  // line of steps.
  EXPECT_NE(text.cOut.find("\nOK: the service answered 200 with 3 records over both stacks"),
            std::string::npos)
      << text.cOut;
  // With one stack chosen, the run must still succeed without a second answer to compare, and the
  // JSON lists that stack only.
  const ToolRun json = wsdiag({"--json", "--stack", "curl", "--endpoint", endpoint});
  EXPECT_EQ(json.nExit, 0) << json.cErr;
  // Parsing the whole output also proves that no step line is printed around the JSON object.
  const nlohmann::json parsed = nlohmann::json::parse(json.cOut);
  EXPECT_TRUE(parsed.at("ok").get<bool>());
  EXPECT_TRUE(parsed.at("stacks").contains("curl"));
  EXPECT_FALSE(parsed.at("stacks").contains("object"));
  // The same search for the password as in the in-process cases, here on what the built program
  // really prints.
  EXPECT_EQ(json.cOut.find("PwcKuraBin"), std::string::npos);
}

}  // namespace
}  // namespace ws
