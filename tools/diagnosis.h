#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/diagnosis_shape.h"
#include "values/value.h"

namespace ws {

// Exit codes of wsdiag, by command-line convention (a wrong command line: 64).
inline constexpr int kDiagAllWell = 0;
inline constexpr int kDiagServiceFailed = 1;  // reached, but refused or failed
inline constexpr int kDiagLocalProblem = 2;   // settings, names, network, trust
inline constexpr int kDiagWarning = 3;        // answered well, with a warning

// A server certificate that ends within this many days is a warning.
inline constexpr int kCertificateWarningDays = 30;

// The state a monitoring system reads, in the order of its exit codes.
enum class DiagState { Ok, Warning, Critical, Unknown };
// "OK", "WARNING", "CRITICAL", "UNKNOWN"
const char* stateName(DiagState eState);

// One finished step of a diagnosis, as printed.
struct DiagnosisStep {
  std::string cStep;
  bool lOk = false;
  double nMs = 0;
  std::string cDetail;
};

// Why a stack got no whole answer, as far as what arrived tells.
enum class StackFault {
  None,
  Connect,              // no connection (refused, unreachable, no name, the proxy)
  Tls,                  // the handshake failed or the certificate was refused
  NotTls,               // the port answers, but not in TLS
  NothingArrived,       // not a byte within the stall window
  Stalled,              // the head, then too little of the body
  CutShort,             // the connection ended before the body was whole
  HeadTooLarge,         // the answer's head passed the bound of both stacks
  CodingRefused,        // a content or transfer coding the policy refuses
  PastCap,              // the body passed the reply size cap
  ClosedWithoutAnswer,  // the connection ended before any answer
  RunBound,             // the time allowed for the run ended it
  Other,
};
// "cut_short", "nothing_arrived", …; "none" for None.
const char* faultName(StackFault eFault);

// What one HTTP stack made of the service request.
struct StackOutcome {
  std::string cStack;  // "curl" or "object"
  bool lAnswered = false;
  std::string cError;  // why no answer came, as the stack put it
  StackFault eFault = StackFault::None;
  // What arrived, whole answer or not: the status once the status line came,
  // whether the head came whole, the body's bytes and the length the head
  // announced (below 0 when none).
  int nStatus = 0;
  bool lHeadReceived = false;
  std::int64_t nAnnouncedBytes = -1;
  // The stall window the stack ran under.
  double nWindowMs = 0;
  // Each phase's end, from the start of the request; below 0 when the stack
  // does not tell or the phase was not reached.
  double nDnsMs = -1;
  double nConnectMs = -1;
  double nTlsMs = -1;
  double nFirstByteMs = -1;
  double nTotalMs = 0;
  std::uint64_t nBytes = 0;  // of the body, as far as it came
  std::string cContentType;
  std::string cLocation;   // a redirect's target, when the stack tells
  std::string cChallenge;  // WWW-Authenticate, when the stack tells
  std::string cDate;       // the Date header, when the stack tells
  bool lByteOrderMark = false;
  std::string cSha256;  // of the body as received
  // The body as the stack handed it over, without a byte-order mark: a
  // string Value that shares the stack's buffer, never a copy; never
  // printed whole.
  Value uBody;
};

enum class StackChoice { Curl, Object, Both };

struct DiagnosisOptions {
  std::string cEndpoint;  // an https URL
  std::string cProbeHost;
  std::filesystem::path settingsFile;
  // The places wscheck looks for its settings, in its order, so that a
  // missing file can be told with where it was looked for.
  std::vector<std::filesystem::path> aSettingsPlaces;
  // A file keeping the shape of a good reply: made by the first good run,
  // and compared with by the later ones. Empty for none.
  std::filesystem::path baselineFile;
  StackChoice eStacks = StackChoice::Both;
  // A bound on the whole run: each wait is shortened so that the run ends
  // within it, and reports what it got by then.
  std::optional<std::chrono::milliseconds> nTimeout;
  // Called as each step finishes.
  std::function<void(const DiagnosisStep&)> onStep;
};

// The server certificate's end, when the TLS step saw it.
struct CertificateLife {
  std::string cNotAfter;  // YYYY-MM-DD
  std::int64_t nNotAfterEpoch = 0;
  int nDaysLeft = 0;
};

// The whole diagnosis: the steps, what each stack got, and the verdict.
struct DiagnosisReport {
  std::vector<DiagnosisStep> aSteps;
  std::vector<StackOutcome> aStacks;
  bool lOk = false;  // the state is OK
  std::string cVerdict;
  std::string cFailedStep;  // the first step that failed; empty when none did
  DiagState eState = DiagState::Unknown;
  int nExitCode = kDiagLocalProblem;
  bool lSameAnswer = false;
  std::optional<CertificateLife> certificate;
  // Where the reply's shape moved from the baseline's, when one was compared.
  std::optional<ShapeDrift> drift;
  // What makes an answered run a WARNING, one line each.
  std::vector<std::string> aWarnings;
};

// Runs the steps in order: settings, names, connection, TLS, the request over
// the stacks chosen, the account, the reply and the comparison of the
// stacks, and stops at the first local problem. Needs what DiagnosisHost
// gives (on Linux the application object, in whose local event loop the
// request object's exchange runs). No text of the
// report holds the account's password or its Basic token.
DiagnosisReport runDiagnosis(const DiagnosisOptions& options);

}  // namespace ws
