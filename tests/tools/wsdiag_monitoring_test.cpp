/*
 * Checks that one diagnosis reads the same in the report, the JSON, the status line and the
 * metrics text. The parameterized test runs the diagnosis in-process against a loopback HTTPS
 * service and compares the four forms figure by figure, through two small parsers that record a
 * test failure at any line they cannot match. Other tests feed the formats awkward texts, start
 * the built program for its exit codes and files, and bound a run against a service that stays
 * silent. The service has to be up, and its CA file trusted, before a run starts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "net/transport_policy.h"
#include "testing/https_test_service.h"
#include "tests/support/scoped_cert_file.h"
#include "tests/support/tool_output.h"
#include "tests/tools/wsdiag_fixture.h"
#include "tools/diagnosis.h"
#include "tools/diagnosis_monitoring.h"
#include "tools/diagnosis_text.h"

// wsdiag as a monitoring check: the state and its exit codes, the status
// line with performance data and the metrics file, each read back by a
// parser of its format written here from the formats' rules, so that a
// figure a monitor could not read fails.

namespace ws {
namespace {

using test::answer;
using test::invoices;
using test::WsdiagRun;

// A status line: "WSDIAG STATE - text | 'label'=value[unit];[warn];[crit];[min];[max] …".
struct StatusLine {
  // All the parts stay as they were printed except the figures, which become numbers. A label has
  // an entry in each of the three maps, so a test can look up value, unit and limits by the same
  // key.
  std::string cState;
  std::string cText;
  std::map<std::string, double> figures;  // by label
  std::map<std::string, std::string> units;
  std::map<std::string, std::string> thresholds;  // ";warn;crit;min;max" as written
};

// Splits the line into state, text and performance data, then reads the data item by item. Expects
// one line without its line feed, since the pattern has to match the whole string; callers that
// hold a program's output cut the last character off first.
StatusLine parseStatusLine(const std::string& cLine) {
  StatusLine status;
  // The text group takes no bar, so the first bar can only be the one that opens the performance
  // data.
  static const std::regex head(
      R"(^WSDIAG (OK|WARNING|CRITICAL|UNKNOWN) - ([^|\n]+?)(?: \| (.*))?$)");
  std::smatch match;
  EXPECT_TRUE(std::regex_match(cLine, match, head)) << cLine;
  // EXPECT_TRUE records the failure but does not stop the function, so an unmatched line returns
  // here with empty fields.
  if (match.empty()) return status;
  status.cState = match[1];
  status.cText = match[2];
  // Traced on 'certificate_days_left'=89;30:;0: the groups are the label, 89, an empty unit and
  // ";30:;0:". On 'curl_dns'=0.002s they are the label, 0.002, "s" and no limits.
  static const std::regex figure(
      R"(^'([^'=]+)'=(-?[0-9]+(?:\.[0-9]+)?(?:e[-+]?[0-9]+)?)(s|ms|us|%|B|KB|MB|TB|c)?((?:;[^; ]*){0,4})$)");
  std::istringstream perf(match[3].str());
  // Items are split at white space, so a label with a blank in it would fall into two pieces and
  // fail the pattern.
  for (std::string cItem; perf >> cItem;) {
    std::smatch item;
    EXPECT_TRUE(std::regex_match(cItem, item, figure)) << "not performance data: " << cItem;
    if (item.empty()) continue;
    EXPECT_FALSE(status.figures.contains(item[1])) << "label twice: " << item[1];
    status.figures[item[1]] = std::stod(item[2]);
    status.units[item[1]] = item[3];
    status.thresholds[item[1]] = item[4];
  }
  return status;
}

// The text exposition format, line by line: each family's "# HELP" and
// "# TYPE" come once and before its samples, each sample is
// name{label="value",…} number.
std::map<std::string, double> parseExposition(const std::string& cText) {
  // The key of a sample is its name followed by its labels exactly as written, braces and escapes
  // included. A test therefore looks up the escaped form, such as
  // wsdiag_phase_seconds{stack="curl",phase="dns"}.
  std::map<std::string, double> samples;
  std::set<std::string> helped;
  std::set<std::string> typed;
  static const std::regex help(R"(^# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .+$)");
  static const std::regex type(R"(^# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (gauge|counter|untyped)$)");
  // Inside a label value a quote, a backslash or a line feed is accepted only in escaped form, so
  // a raw one makes the line fall through to the failure at the end of the loop.
  static const std::regex sample(
      R"re(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*"(?:,[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*")*\})? (-?[0-9.eE+-]+|NaN|[+-]Inf)$)re");
  // getline returns a last line without its line feed just like any other, so the ending needs a
  // check of its own.
  EXPECT_TRUE(cText.ends_with("\n"));
  std::istringstream lines(cText);
  for (std::string cLine; std::getline(lines, cLine);) {
    std::smatch match;
    if (std::regex_match(cLine, match, help)) {
      // insert gives false in its second member when the name is already in the set, which is how
      // a repeated line shows.
      EXPECT_TRUE(helped.insert(match[1]).second) << "HELP twice: " << cLine;
    } else if (std::regex_match(cLine, match, type)) {
      EXPECT_TRUE(helped.contains(match[1])) << "TYPE before HELP: " << cLine;
      EXPECT_TRUE(typed.insert(match[1]).second) << "TYPE twice: " << cLine;
    } else if (std::regex_match(cLine, match, sample)) {
      EXPECT_TRUE(typed.contains(match[1])) << "sample before its TYPE: " << cLine;
      const std::string cKey = match[1].str() + match[2].str();
      EXPECT_FALSE(samples.contains(cKey)) << "sample twice: " << cLine;
      // stod also reads the NaN and Inf spellings that the pattern lets through.
      samples[cKey] = std::stod(match[3]);
    } else {
      ADD_FAILURE() << "not exposition format: " << cLine;
    }
  }
  return samples;
}

// One service behaviour with the outcome expected in every format. An empty adjust leaves the
// service's options as they are, and an empty cFailedStep means that no step fails.
struct MonitorCase {
  const char* cName;
  std::function<void(HttpsTestServiceOptions&)> adjust;
  ScriptedReply reply;
  bool lWithSettings;
  DiagState eState;
  const char* cFailedStep;
  int nExit;  // the plain exit code; --nagios exits by the state
};

void PrintTo(const MonitorCase& c, std::ostream* pOut) {
  *pOut << c.cName;
}

// State and plain exit code are separate answers: the refused account and the expired certificate
// are both Critical, yet one exits with kDiagServiceFailed and the other with kDiagLocalProblem.
// The good reply serves the certificate cases too, so that the certificate alone decides them.
const MonitorCase kMonitorCases[] = {
    {"allWell", {}, answer(200, invoices()), true, DiagState::Ok, "", kDiagAllWell},
    {"certificateEndsWithinThirtyDays",
     [](HttpsTestServiceOptions& o) { o.eServerCertificate = ServerCertificate::ExpiringSoon; },
     answer(200, invoices()), true, DiagState::Warning, "", kDiagWarning},
    {"accountRefused",
     {},
     answer(401, R"({"estado":"error","mensaje":"No autorizado"})"),
     true,
     DiagState::Critical,
     "account",
     kDiagServiceFailed},
    {"expiredCertificate",
     [](HttpsTestServiceOptions& o) { o.eServerCertificate = ServerCertificate::Expired; },
     answer(200, invoices()), true, DiagState::Critical, "TLS", kDiagLocalProblem},
    {"noAccountInTheSettings",
     {},
     answer(200, invoices()),
     false,
     DiagState::Unknown,
     "settings",
     kDiagLocalProblem},
};

class MonitoringConventions : public WsdiagRun,
                              public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(MonitoringConventions, stateFailedStepAndFiguresAgreeInEveryFormat) {
  const MonitorCase& c = GetParam();
  HttpsTestServiceOptions serviceOptions;
  serviceOptions.defaultReply = c.reply;
  // The options are complete before the service is built from them; the certificate choice has to
  // be among them by then.
  if (c.adjust) c.adjust(serviceOptions);
  HttpsTestService service(serviceOptions);
  // Opening the file truncates what SetUp wrote and leaves a user without a password, so the run
  // stops at its settings and never sees a certificate.
  if (!c.lWithSettings) std::ofstream(settingsFile()) << "[account]\nuser=ana\n";
  const ScopedCertFile trust(service.caFile().string());
  const DiagnosisReport report = runDiagnosis(optionsFor(service.url()));

  EXPECT_EQ(report.eState, c.eState) << report.cVerdict;
  EXPECT_EQ(report.cFailedStep, c.cFailedStep) << report.cVerdict;
  EXPECT_EQ(report.nExitCode, c.nExit) << report.cVerdict;
  // The monitor's exit code is the enum's own number, so reordering DiagState would change what a
  // monitor is told.
  EXPECT_EQ(monitoringExitCode(report.eState), static_cast<int>(c.eState));

  const nlohmann::json json = nlohmann::json::parse(reportJson(report));
  EXPECT_EQ(json.at("state"), stateName(c.eState));
  EXPECT_EQ(json.at("ok").get<bool>(), c.eState == DiagState::Ok);
  // The report marks "no failed step" with an empty string, while the JSON uses null; the first
  // character tells the two cases apart.
  if (*c.cFailedStep) {
    EXPECT_EQ(json.at("failed_step"), c.cFailedStep);
  } else {
    EXPECT_TRUE(json.at("failed_step").is_null());
  }

  const StatusLine status = parseStatusLine(nagiosLine(report));
  EXPECT_EQ(status.cState, stateName(c.eState));
  // The time is passed in rather than read from the clock, so the timestamp can be compared
  // exactly.
  const std::map<std::string, double> metrics =
      parseExposition(prometheusText(report, 1'800'000'000));
  EXPECT_EQ(metrics.at("wsdiag_state"), static_cast<double>(c.eState));
  EXPECT_EQ(metrics.at("wsdiag_run_timestamp_seconds"), 1'800'000'000);
  if (*c.cFailedStep) {
    EXPECT_EQ(metrics.at("wsdiag_failed_step{step=\"" + std::string(c.cFailedStep) + "\"}"), 1);
  }

  // The certificate's end, wherever the handshake showed it.
  if (c.lWithSettings) {
    // Stops the test here if there is no certificate, because the lines below dereference it.
    ASSERT_TRUE(report.certificate.has_value());
    const int nDaysLeft = report.certificate->nDaysLeft;
    // Few days left must go together with the warning case or the TLS failure, in both directions:
    // the expired certificate is below the limit as well, and the two others with settings must be
    // above it.
    EXPECT_EQ(nDaysLeft < kCertificateWarningDays,
              c.eState == DiagState::Warning || std::string(c.cFailedStep) == "TLS");
    EXPECT_EQ(json.at("certificate").at("days_left"), nDaysLeft);
    EXPECT_EQ(json.at("certificate").at("not_after"), report.certificate->cNotAfter);
    EXPECT_EQ(status.figures.at("certificate_days_left"), nDaysLeft);
    // In the monitor's range notation "30:" raises a warning below 30 and "0:" a critical below 0.
    // Minimum and maximum are left out.
    EXPECT_EQ(status.thresholds.at("certificate_days_left"), ";30:;0:");
    EXPECT_EQ(metrics.at("wsdiag_certificate_days_left"), nDaysLeft);
    const auto tNotAfter = std::chrono::sys_seconds(std::chrono::seconds(
        static_cast<std::int64_t>(metrics.at("wsdiag_certificate_not_after_seconds"))));
    const auto tNow =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    // The report counts whole days, so a day of tolerance is needed: 714 hours are 29.75 days,
    // which may stand as 29.
    EXPECT_NEAR(std::chrono::duration_cast<std::chrono::hours>(tNotAfter - tNow).count() / 24.0,
                nDaysLeft, 1.0);
  } else {
    EXPECT_TRUE(json.at("certificate").is_null());
    EXPECT_FALSE(metrics.contains("wsdiag_certificate_days_left"));
  }

  // Every phase a stack tells, in the same figures in every format.
  for (const StackOutcome& outcome : report.aStacks) {
    const auto& timings = json.at("stacks").at(outcome.cStack).at("timings");
    const std::pair<const char*, double> aPhases[] = {{"dns", outcome.nDnsMs},
                                                      {"connect", outcome.nConnectMs},
                                                      {"tls", outcome.nTlsMs},
                                                      {"first_byte", outcome.nFirstByteMs},
                                                      {"total", outcome.nTotalMs}};
    // The phases are read as times since the same start, so each may equal the one before but not
    // fall below it. Starting at 0 also rejects a negative figure at the first phase.
    double nBefore = 0;
    for (const auto& [cPhase, nMs] : aPhases) {
      // Both stacks reach every phase on a whole answer, in order.
      EXPECT_GE(nMs, nBefore) << outcome.cStack << " " << cPhase;
      nBefore = std::max(nBefore, nMs);
      // JSON keeps milliseconds and must give the very same number, while the other two formats
      // turn them into seconds: 1500 ms has to read as 1.5, give or take a millionth.
      EXPECT_DOUBLE_EQ(timings.at(std::string(cPhase) + "_ms").get<double>(), nMs);
      const std::string cLabel = outcome.cStack + "_" + cPhase;
      EXPECT_NEAR(status.figures.at(cLabel), nMs / 1000.0, 1e-6) << cLabel;
      EXPECT_EQ(status.units.at(cLabel), "s");
      EXPECT_NEAR(metrics.at("wsdiag_phase_seconds{stack=\"" + outcome.cStack + "\",phase=\"" +
                             cPhase + "\"}"),
                  nMs / 1000.0, 1e-6);
    }
    EXPECT_EQ(status.figures.at(outcome.cStack + "_bytes"), outcome.nBytes);
    EXPECT_EQ(metrics.at("wsdiag_http_status{stack=\"" + outcome.cStack + "\"}"), outcome.nStatus);
  }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Loopback, MonitoringConventions, ::testing::ValuesIn(kMonitorCases),
                         [](const auto& info) { return std::string(info.param.cName); });

// Texts a server or the verdict bring cannot break the formats: a bar in the
// verdict would start the performance data, a quote or a line feed in a
// label would end the sample.
TEST(MonitoringFormats, hostileTextsStayInsideTheirFields) {
  // The report is filled in by hand, without a run, so that both texts can hold every character
  // that means something to one of the formats.
  DiagnosisReport report;
  report.eState = DiagState::Critical;
  report.cVerdict = "FAIL at reply: the service answered 500: \"a | b\nc\"";
  report.cFailedStep = "re\"ply\\\nx";
  report.aSteps.push_back({report.cFailedStep, false, 1.5, "x"});
  const StatusLine status = parseStatusLine(nagiosLine(report));
  EXPECT_EQ(status.cState, "CRITICAL");
  // The bar has become a slash and the line feed a blank, so "a | b", line feed, "c" reads "a / b
  // c" and the line stays one line.
  EXPECT_NE(status.cText.find("a / b c"), std::string::npos) << status.cText;
  const std::map<std::string, double> metrics = parseExposition(prometheusText(report, 0));
  // The quote, the backslash and the line feed of the step's name each come out as a backslash
  // escape, and the lookup key is that escaped text.
  EXPECT_EQ(metrics.at("wsdiag_failed_step{step=\"re\\\"ply\\\\\\nx\"}"), 1);
}

using test::ToolRun;

ToolRun wsdiag(const QStringList& args) {
  return test::runTool(WSDIAG_PATH, args);
}

// The built program as a monitor runs it: --nagios exits by the state, the
// metrics file appears whole with nothing left beside it, --quiet prints
// nothing.
TEST(WsdiagMonitoringCommandLine, nagiosPrometheusAndQuiet) {
  HttpsTestServiceOptions serviceOptions;
  serviceOptions.account = ServiceAccount{"qorvendatix", "PwcKuraBin"};  // config/wscheck.ini
  serviceOptions.defaultReply = answer(200, invoices());
  // Held in an optional so that the test can stop the service midway, while the endpoint text
  // taken from it stays usable.
  std::optional<HttpsTestService> service(serviceOptions);
  const ScopedCertFile trust(service->caFile().string());
  const QString endpoint = QString::fromStdString(service->url());
  QTemporaryDir metricsFolder;
  const QString metricsFile = metricsFolder.filePath("wsdiag.prom");

  const ToolRun nagios = wsdiag({"--nagios", "--prometheus", metricsFile, "--endpoint", endpoint});
  EXPECT_EQ(nagios.nExit, 0) << nagios.cOut << nagios.cErr;
  // Exactly one line feed, so cutting the last character below leaves the bare status line.
  ASSERT_EQ(std::count(nagios.cOut.begin(), nagios.cOut.end(), '\n'), 1) << nagios.cOut;
  const StatusLine status = parseStatusLine(nagios.cOut.substr(0, nagios.cOut.size() - 1));
  EXPECT_EQ(status.cState, "OK");
  EXPECT_TRUE(status.figures.contains("curl_total") && status.figures.contains("object_total"));
  std::ifstream in(metricsFile.toStdString());
  const std::string cMetrics((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(parseExposition(cMetrics).at("wsdiag_state"), 0);
  // A working file left behind under another name would show up in this listing.
  EXPECT_EQ(QDir(metricsFolder.path()).entryList(QDir::Files), QStringList{"wsdiag.prom"});

  const ToolRun quiet = wsdiag({"--quiet", "--endpoint", endpoint});
  EXPECT_EQ(quiet.nExit, 0);
  EXPECT_EQ(quiet.cOut + quiet.cErr, "");

  // Nothing listens on the service's port once it stops: CRITICAL, 2.
  service.reset();
  const ToolRun down = wsdiag({"--nagios", "--endpoint", endpoint});
  EXPECT_EQ(down.nExit, 2) << down.cOut;
  EXPECT_EQ(parseStatusLine(down.cOut.substr(0, down.cOut.size() - 1)).cState, "CRITICAL");
  // A connection failure gives the plain code for a local problem here, since --quiet alone does
  // not switch to the monitor's codes.
  EXPECT_EQ(wsdiag({"--quiet", "--endpoint", endpoint}).nExit, kDiagLocalProblem);
}

// A bound on the run ends silent stacks within it, and the run still says
// where it stopped and what each stack got.
TEST_F(WsdiagRun, timeoutBoundsARunAgainstSilentStacks) {
  HttpsTestServiceOptions serviceOptions;
  // Every request gets this reply, so both stacks meet the same silence.
  serviceOptions.defaultReply = {200, "application/json", invoices(), ReplyFault::StallBeforeReply};
  HttpsTestService service(serviceOptions);
  const ScopedCertFile trust(service.caFile().string());
  DiagnosisOptions options = optionsFor(service.url());
  options.nTimeout = std::chrono::seconds(3);
  const auto tStart = std::chrono::steady_clock::now();
  const DiagnosisReport report = runDiagnosis(options);
  const auto nTook = std::chrono::steady_clock::now() - tStart;
  // Leaves 300 ms over the 3 s bound for the run to wind up. A steady clock measures it, so a
  // change of the system time cannot disturb the figure.
  EXPECT_LT(nTook, std::chrono::milliseconds(3300));
  EXPECT_EQ(report.cFailedStep, "request curl") << report.cVerdict;
  EXPECT_EQ(report.eState, DiagState::Critical);
  ASSERT_EQ(report.aStacks.size(), 2u);
  for (const StackOutcome& outcome : report.aStacks) {
    EXPECT_FALSE(outcome.lAnswered);
    // The connection was made before the silence began, so its time must be there even though no
    // answer came.
    EXPECT_GE(outcome.nConnectMs, 0) << outcome.cStack;
  }
  // Both stacks sent their request within the one bound; the first one's wait did not use up the
  // second one's turn.
  EXPECT_EQ(service.requests().size(), 2u);
}

TEST(WsdiagMonitoringCommandLine, wrongMonitoringValuesExit64WithOneLine) {
  // Covers a zero, a word, a number with a unit and a not-a-number as time limit, then two pairs
  // of output options that exclude each other, and last an empty file name.
  for (const QStringList& args : {QStringList{"--timeout", "0"}, QStringList{"--timeout", "soon"},
                                  QStringList{"--timeout", "3s"}, QStringList{"--timeout", "nan"},
                                  QStringList{"--json", "--nagios"},
                                  QStringList{"--quiet", "--json"}, QStringList{"--prometheus="}}) {
    const ToolRun run = wsdiag(args);
    EXPECT_EQ(run.nExit, 64) << args.join(' ').toStdString();
    EXPECT_EQ(run.cOut, "");
    EXPECT_EQ(std::count(run.cErr.begin(), run.cErr.end(), '\n'), 1) << run.cErr;
  }
}

}  // namespace
}  // namespace ws
