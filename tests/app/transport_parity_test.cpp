#include <gtest/gtest.h>

#include <QByteArray>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "app/query_texts.h"
#include "app/recupera_info.h"
#include "app/recupera_info_curl.h"
#include "net/transport_policy.h"
#include "testing/tunnel_proxy.h"
#include "tests/app/query_fixture.h"
#include "tests/support/sanitized_build.h"

// Both queries against one misbehaving server at a time: each must give the
// same verdict (the answer shown, or a failed send), send its POST at most
// once, send nothing anywhere else, and end within a bound however the
// server stalls. The stall window is shortened to 1.5 s, so the bound
// (8 s a query, windows included) shows no wait of a full minute or more.

namespace ws {
namespace {
enum class Verdict { Answer, Failed };

// What a case does beyond scripting the reply.
enum class Setup { Plain, ClosedPort, ThroughProxy, ProxyBypassed };

constexpr std::chrono::milliseconds kWindow{1500};
constexpr std::chrono::seconds kBound{8};
constexpr std::uint64_t kCap = 64 * 1024;
// Large enough that the stacks' fixed buffers (the kernel's and the TLS
// socket's, up to a few megabytes on loopback) stay within the tenth allowed
// above it, and past the largest block glibc's malloc keeps in its heap, so
// the body's buffer grows in a mapping of its own as a 1 GiB one does.
constexpr std::uint64_t kMemoryCap = 128 * 1024 * 1024;

struct TransportCase {
  const char* cName;
  ScriptedReply reply;
  Verdict eVerdict;
  // Requests the service records for each query: 1 once the request got
  // through, 0 when the connection failed before it.
  int nRequests = 1;
  std::function<void(HttpsTestServiceOptions&)> adjust = {};
  Setup eSetup = Setup::Plain;
  // The reply size cap; with lPeakBound each query's peak resident memory
  // must stay within it and a tenth more above what the process held before.
  std::uint64_t nCap = kCap;
  bool lPeakBound = false;
};

// An answer both stacks must show, with the status it came under.
std::string answerBody(int nStatus) {
  return R"({"estado":"respuesta","codigo":)" + std::to_string(nStatus) + "}";
}
const std::vector<std::string> kAnswerKeys = {"estado", "codigo"};

ScriptedReply answer(int nStatus, std::vector<std::string> aExtra = {}) {
  return {nStatus, "application/json", answerBody(nStatus), ReplyFault::None, std::move(aExtra)};
}

ScriptedReply faulty(ReplyFault fault, std::vector<std::string> aExtra = {}) {
  return {200, "application/json", answerBody(200), fault, std::move(aExtra)};
}

// A close-delimited answer whose first half is itself a whole answer: cut
// there, only the transfer can tell that the rest is missing.
ScriptedReply cutAtAWholeAnswer() {
  const std::string cWhole = answerBody(200);
  return {200, "application/json", cWhole + std::string(cWhole.size(), ' '),
          ReplyFault::CloseDelimitedCut};
}

// A reply-shaped body past the cap: a map whose main key holds records.
std::string largeReply() {
  std::string cBody = R"({"facturas":[)";
  for (int n = 0; cBody.size() <= kCap; ++n)
    cBody += (n ? "," : "") + std::string(R"({"numero":)") + std::to_string(n) +
             R"(,"cliente":"Peñalara S.L.","total":134.32})";
  return cBody + "]}";
}

// A gzip member that inflates to 16 MB of zeros, marked as the body's coding.
std::string gzipBomb() {
  const QByteArray aDeflated = qCompress(QByteArray(16 * 1024 * 1024, '\0'), 9);
  // qCompress gives a 4-byte length and a zlib stream; the gzip wrapper is
  // the same deflate data between a gzip header and trailer.
  const std::string cRaw = aDeflated.mid(4 + 2).chopped(4).toStdString();
  return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10) + cRaw + std::string(8, '\0');
}

void PrintTo(const TransportCase& c, std::ostream* pOut) {
  *pOut << c.cName;
}

const std::string kLocation = "Location: {other}/factura/ws_msvc.php";

const TransportCase kCases[] = {
    {"moved301ToAnotherHost", answer(301, {kLocation}), Verdict::Answer},
    {"found302ToAnotherHost", answer(302, {kLocation}), Verdict::Answer},
    {"temporary307ToAnotherHost", answer(307, {kLocation}), Verdict::Answer},
    {"permanent308ToAnotherHost", answer(308, {kLocation}), Verdict::Answer},
    {"redirectToPlainHttp", answer(302, {"Location: http://localhost:9/factura/ws_msvc.php"}),
     Verdict::Answer},
    {"status400", answer(400), Verdict::Answer},
    {"status401WithChallenge", answer(401, {"WWW-Authenticate: Basic realm=\"facturas\""}),
     Verdict::Answer},
    {"status404", answer(404), Verdict::Answer},
    {"status407", answer(407, {"Proxy-Authenticate: Basic realm=\"x\""}), Verdict::Answer},
    {"status418", answer(418), Verdict::Answer},
    {"status500", answer(500), Verdict::Answer},
    {"byteOrderMarkBeforeTheJson",
     {200, "application/json", "\xEF\xBB\xBF" + answerBody(200), ReplyFault::None},
     Verdict::Answer},
    {"closeDelimitedWithCloseNotice", faulty(ReplyFault::CloseDelimited), Verdict::Answer},
    {"closeDelimitedCutWithoutCloseNotice", faulty(ReplyFault::CloseDelimitedCut), Verdict::Failed},
    {"closeDelimitedCutAtAWholeAnswerWithoutCloseNotice", cutAtAWholeAnswer(), Verdict::Failed},
    {"cutShortOfItsContentLength", faulty(ReplyFault::CutBodyShort), Verdict::Failed},
    {"chunkedCutBeforeTheLastChunk", faulty(ReplyFault::ChunkedCut), Verdict::Failed},
    {"droppedWithoutAnswerOrCloseNotice", faulty(ReplyFault::DropWithoutNotice), Verdict::Failed},
    {"closedWithoutAnswer", faulty(ReplyFault::CloseWithoutReply), Verdict::Failed},
    {"resetWithoutAnswer", faulty(ReplyFault::Reset), Verdict::Failed},
    {"silentAfterTheRequest", faulty(ReplyFault::StallBeforeReply), Verdict::Failed},
    {"silentInTheBody", faulty(ReplyFault::StallInBody), Verdict::Failed},
    {"oneByteAtATime", faulty(ReplyFault::Trickle), Verdict::Failed},
    {"megabyteOfHeaders", faulty(ReplyFault::HugeHead), Verdict::Failed},
    {"endlessBodyStopsAtTheCapWithinItsMemory",
     faulty(ReplyFault::Endless),
     Verdict::Failed,
     1,
     {},
     Setup::Plain,
     kMemoryCap,
     true},
    {"markedGzipButNotGzip", faulty(ReplyFault::None, {"Content-Encoding: gzip"}), Verdict::Failed},
    {"gzipBomb",
     {200, "application/json", gzipBomb(), ReplyFault::None, {"Content-Encoding: gzip"}},
     Verdict::Failed},
    {"pastTheReplySizeCap",
     {200, "application/json", largeReply(), ReplyFault::None},
     Verdict::Failed},
    {"neverStartsTls",
     {},
     Verdict::Failed,
     0,
     [](HttpsTestServiceOptions& o) { o.eConnectionFault = ConnectionFault::NeverStartTls; }},
    {"plainHttpOnTheTlsPort",
     {},
     Verdict::Failed,
     0,
     [](HttpsTestServiceOptions& o) { o.eConnectionFault = ConnectionFault::PlainHttp; }},
    {"garbageHandshake",
     {},
     Verdict::Failed,
     0,
     [](HttpsTestServiceOptions& o) { o.eConnectionFault = ConnectionFault::GarbageHandshake; }},
    {"selfSignedCertificate",
     {},
     Verdict::Failed,
     0,
     [](HttpsTestServiceOptions& o) { o.eServerCertificate = ServerCertificate::SelfSigned; }},
    {"expiredCertificate",
     {},
     Verdict::Failed,
     0,
     [](HttpsTestServiceOptions& o) { o.eServerCertificate = ServerCertificate::Expired; }},
    {"certificateForAnotherHost",
     {},
     Verdict::Failed,
     0,
     [](HttpsTestServiceOptions& o) { o.aCertificateNames = {"facturas.example.net"}; }},
    {"refusedConnection", {}, Verdict::Failed, 0, {}, Setup::ClosedPort},
    {"throughTheHttpsProxy", answer(200), Verdict::Answer, 1, {}, Setup::ThroughProxy},
    {"proxyBypassedByNoProxy", answer(200), Verdict::Answer, 1, {}, Setup::ProxyBypassed},
};

// Sets or clears environment variables for its life.
class ScopedEnvironment {
 public:
  void set(const char* cName, const std::optional<std::string>& cValue) {
    const char* cOld = std::getenv(cName);
    aSaved.emplace_back(cName, cOld ? std::optional<std::string>(cOld) : std::nullopt);
    if (cValue)
      setenv(cName, cValue->c_str(), 1);
    else
      unsetenv(cName);
  }
  ~ScopedEnvironment() {
    for (auto it = aSaved.rbegin(); it != aSaved.rend(); ++it)
      if (it->second)
        setenv(it->first, it->second->c_str(), 1);
      else
        unsetenv(it->first);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> aSaved;
};

struct Stack {
  const char* cName;
  std::function<void()> query;
  // What the user saw tells the verdict: the first query says the send
  // failed, the second shows an empty browser.
  std::function<Verdict(const QueryRun&)> verdictOf;
};

const Stack kStacks[] = {
    {"request object", [] { RECUPERAINFO(); },
     [](const QueryRun& run) {
       const std::vector<std::string> aMessages = run.messages();
       const bool lFailed = !aMessages.empty() && aMessages.front() == kSendFailedText;
       return lFailed ? Verdict::Failed : Verdict::Answer;
     }},
    {"libcurl", [] { RECUPERAINFOCURL(); },
     [](const QueryRun& run) { return run.keys().empty() ? Verdict::Failed : Verdict::Answer; }},
};

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
std::uint64_t statusKilobytes(std::string_view cField) {
  std::ifstream status("/proc/self/status");
  for (std::string cLine; std::getline(status, cLine);)
    if (cLine.starts_with(cField) && cLine.size() > cField.size() && cLine[cField.size()] == ':')
      return std::stoull(cLine.substr(cField.size() + 1));
  return 0;
}

// Starts the peak resident memory afresh from the present and returns the
// present, in bytes.
std::uint64_t restartPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return statusKilobytes("VmRSS") * 1024;
}

std::string substituted(std::string cLine, const std::string& cOther) {
  if (const auto nAt = cLine.find("{other}"); nAt != std::string::npos)
    cLine.replace(nAt, 7, cOther);
  return cLine;
}

class TransportParity : public ::testing::TestWithParam<TransportCase> {};

TEST_P(TransportParity, bothStacksGiveTheSameVerdict_sendOnce_andEndInTime) {
  const TransportCase& c = GetParam();
  HttpsTestServiceOptions options = shippedAccountService();
  if (c.adjust) c.adjust(options);
  HttpsTestService service(options);
  // Another host the program trusts as much: a redirect followed, or
  // credentials sent anywhere but the endpoint, would show up here.
  HttpsTestServiceOptions otherOptions;
  otherOptions.certificateFolder = service.caFile().parent_path();
  otherOptions.lReuseCertificates = options.eServerCertificate == ServerCertificate::Issued;
  HttpsTestService other(otherOptions);
  TunnelProxy proxy;

  std::string cEndpoint = service.url();
  if (c.eSetup == Setup::ClosedPort) {
    HttpsTestService departed;
    cEndpoint = departed.url();
  }
  const ScopedCertFile trust(service.caFile().string());
  const test::ScopedQueryTarget target(cEndpoint);
  ScopedEnvironment environment;
  for (const char* cName : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                            "NO_PROXY", "http_proxy"})
    environment.set(cName, std::nullopt);
  if (c.eSetup == Setup::ThroughProxy || c.eSetup == Setup::ProxyBypassed)
    environment.set("https_proxy", proxy.url());
  if (c.eSetup == Setup::ProxyBypassed) environment.set("no_proxy", "example.org,localhost");

  TransportPolicy policy = transportPolicy();
  policy.nStallWindow = kWindow;
  policy.nMaxReplyBytes = c.nCap;
  const ScopedTransportPolicy shortened(policy);

  ScriptedReply reply = c.reply;
  for (std::string& cLine : reply.aExtraHeaders)
    cLine = substituted(cLine, "https://localhost:" + std::to_string(other.port()));

  int nRun = 0;
  for (const Stack& stack : kStacks) {
    ++nRun;
    SCOPED_TRACE(stack.cName);
    service.queueReply(reply);
    const std::uint64_t nBefore = restartPeak();
    const auto tStart = std::chrono::steady_clock::now();
    const QueryRun run = runQuery(stack.query);
    const auto nTaken = std::chrono::steady_clock::now() - tStart;
    const std::uint64_t nPeak = statusKilobytes("VmHWM") * 1024;
    // A sanitizer's allocator keeps freed blocks aside and never moves a
    // block in place, so the bound holds for the product's allocator only.
    if (c.lPeakBound && !test::kSanitizedBuild) {
      EXPECT_LE(nPeak - std::min(nPeak, nBefore), c.nCap + c.nCap / 10)
          << "peak " << nPeak << " bytes, " << nBefore << " before the query";
    }

    EXPECT_EQ(stack.verdictOf(run), c.eVerdict);
    EXPECT_EQ(run.nBrowsers, 1);
    if (c.eVerdict == Verdict::Answer) {
      EXPECT_EQ(run.keys(), kAnswerKeys);
    }
    EXPECT_LT(nTaken, kBound);

    const std::vector<RecordedRequest> aRequests = service.requests();
    ASSERT_EQ(aRequests.size(), static_cast<std::size_t>(c.nRequests * nRun));
    if (c.nRequests > 0) {
      expectServiceRequest(aRequests.back());
      // Both ask for the same coding: the body as it is.
      EXPECT_EQ(aRequests.back().header("Accept-Encoding"), "identity");
    }
    if (c.eSetup != Setup::ClosedPort) {
      EXPECT_EQ(service.connections(), nRun);
    }
    EXPECT_EQ(other.connections(), 0);
    const std::vector<std::string> aTunnels = proxy.tunnels();
    if (c.eSetup == Setup::ThroughProxy) {
      ASSERT_EQ(aTunnels.size(), static_cast<std::size_t>(nRun));
      EXPECT_EQ(aTunnels.back(), "localhost:" + std::to_string(service.port()));
    } else {
      EXPECT_TRUE(aTunnels.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TransportParity, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.cName); });

}  // namespace
}  // namespace ws
