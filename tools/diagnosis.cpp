/*
 * Checks a service from its settings to its decoded reply and condenses the result into a report
 * with steps, verdict, exit code and state. Settings, names, connection and TLS run in that order,
 * and a failure in one ends the run, since the next needs what it found. The request is then sent
 * over one or two HTTP stacks, and the later steps read the stored outcomes. Steps report through
 * finish, which keeps the first failure as the verdict; a moved reply shape is recorded as a
 * warning instead. With a timeout, waits are cut from the time left.
 */
#include "tools/diagnosis.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>

#include "app/query_texts.h"
#include "app/service_request.h"
#include "app/settings.h"
#include "net/internet_probe.h"
#include "net/transport_policy.h"
#include "net/url_parts.h"
#include "platform/file_bytes.h"
#include "tools/diagnosis_arrival.h"
#include "tools/diagnosis_monitoring.h"
#include "tools/diagnosis_network.h"
#include "tools/diagnosis_reply.h"
#include "tools/diagnosis_stacks.h"
#include "tools/diagnosis_text.h"
#include "tools/diagnosis_tls.h"
#include "values/date.h"

namespace ws {

namespace {

using Clock = std::chrono::steady_clock;

// Runs the steps and keeps the report; the first failing step gives the
// verdict, and a local problem ends the run there.
class Diagnosis {
 public:
  // The options are held by reference, so the caller's object must outlive the run.
  explicit Diagnosis(const DiagnosisOptions& options) : options(options) {}

  DiagnosisReport run();

 private:
  bool settingsStep();
  bool namesStep();
  bool connectStep();
  bool tlsStep();
  void requestSteps();
  void accountStep();
  void replyStep();
  void compareStep();
  void shapeStep();
  void verdictWhenWell();

  // Records a finished step; a failing one gives the verdict when it is the
  // first to fail.
  bool finish(std::string cStep, bool lOk, Clock::time_point tStart, std::string cDetail,
              std::string cVerdict = {}, int nExit = kDiagServiceFailed);
  const StackOutcome* firstAnswer() const;
  // The longest a wait may last: the policy's window, or under a bound on the
  // run, a share of the time left, so that the waits still ahead fit too.
  std::chrono::milliseconds waitFor(int nShares) const;

  const DiagnosisOptions& options;
  DiagnosisReport report;
  // Filled by settingsStep with the password and two fields of the request; texts bound for the
  // report are scrubbed against it.
  Secrets secrets;
  // A copy taken in settingsStep, once the reply cap has been set.
  TransportPolicy policy;
  ServiceRequest request;
  std::string cHost;
  // Stays 443 when the endpoint cannot be split into its parts.
  std::uint16_t nPort = 443;
  std::vector<std::string> aAddresses;
  // The open socket on its way from connectStep to tlsStep; -1 when there is none, as behind a
  // proxy.
  int fdConnected = -1;
  bool lProxied = false;
  // Empty when the run has no timeout; waits then last the policy's whole stall window.
  std::optional<Clock::time_point> tDeadline;
};

// The time left is divided by the number of waits still ahead, this one included. With 12 seconds
// left and 6 shares the wait is 2 seconds, unless the policy's window is shorter. Past the
// deadline the quotient is zero or negative and the wait is 100 ms, so a late step still gets a
// brief try.
std::chrono::milliseconds Diagnosis::waitFor(int nShares) const {
  if (!tDeadline) return policy.nStallWindow;
  constexpr std::chrono::milliseconds kShortest{100};
  const auto nLeft =
      std::chrono::duration_cast<std::chrono::milliseconds>(*tDeadline - Clock::now());
  // The upper bound is raised to at least the lower one, because std::clamp is undefined when the
  // bounds cross.
  return std::clamp(nLeft / nShares, kShortest, std::max(kShortest, policy.nStallWindow));
}

// Returns lOk, so a step can end with "return finish(...)" and the chain in run stops at the first
// false.
bool Diagnosis::finish(std::string cStep, bool lOk, Clock::time_point tStart, std::string cDetail,
                       std::string cVerdict, int nExit) {
  DiagnosisStep step{std::move(cStep), lOk,
                     std::chrono::duration<double, std::milli>(Clock::now() - tStart).count(),
                     secrets.scrub(oneLine(cDetail))};
  // Later failures are still listed as steps but leave the verdict, exit code and state alone.
  // When no verdict text is given the detail serves, as in "FAIL at settings: " followed by the
  // detail.
  if (!lOk && report.cVerdict.empty()) {
    report.cVerdict = secrets.scrub("FAIL at " + step.cStep + ": " +
                                    oneLine(cVerdict.empty() ? cDetail : cVerdict));
    report.nExitCode = nExit;
    report.cFailedStep = step.cStep;
    // Without its settings the check itself cannot run: the service's state
    // is not known.
    report.eState = step.cStep == "settings" ? DiagState::Unknown : DiagState::Critical;
  }
  report.aSteps.push_back(step);
  // The listener gets the stored step, already scrubbed and on one line, as soon as it ends.
  if (options.onStep) options.onStep(report.aSteps.back());
  return lOk;
}

bool Diagnosis::settingsStep() {
  const auto tStart = Clock::now();
  const std::string cFile = options.settingsFile.string();
  std::error_code error;
  // This message needs the list of places searched; without one, a missing file is left to
  // readAccountSettings to report. The error_code form keeps exists from throwing.
  if (!options.aSettingsPlaces.empty() && !std::filesystem::exists(options.settingsFile, error)) {
    std::vector<std::string> aPlaces;
    for (const std::filesystem::path& place : options.aSettingsPlaces)
      aPlaces.push_back(place.string());
    return finish("settings", false, tStart,
                  "no settings file: wscheck looks for it at " + joined(aPlaces, ", then at ") +
                      ", and none is there; wscheck makes the user's from its template at its "
                      "first start",
                  {}, kDiagLocalProblem);
  }
  const AccountSettings settings = readAccountSettings(options.settingsFile);
  if (!settings.account)
    return finish("settings", false, tStart, settings.cError, {}, kDiagLocalProblem);
  // The password is registered before any later text of this run is built, so a failure in the
  // transfer settings is already scrubbed of it.
  secrets.add(settings.account->cPassword);
  const TransferSettings transfer = readTransferSettings(options.settingsFile);
  if (!transfer.nMaxReplyBytes)
    return finish("settings", false, tStart, transfer.cError, {}, kDiagLocalProblem);
  // The cap is set before the policy is read, so that the copy kept here and the stacks work under
  // the same limit.
  setMaxReplyBytes(*transfer.nMaxReplyBytes);
  policy = transportPolicy();

  // The endpoint goes in before the request is completed with the account, and the two fields are
  // taken as secrets after that, when they have their final values.
  request = beginServiceRequest(today());
  request.CENDPOINT = options.cEndpoint;
  completeServiceRequest(request, *settings.account);
  secrets.add(request.CBAS64);
  secrets.add(request.ENVIAR);
  return finish("settings", true, tStart,
                cFile + ": account " + request.USER + ", password set, reply cap " +
                    std::to_string(*transfer.nMaxReplyBytes) + " bytes");
}

// Looks up the endpoint's host and then the probe host. Both have to resolve: a good endpoint with
// a dead probe still fails, since the program would send nothing.
bool Diagnosis::namesStep() {
  const auto tStart = Clock::now();
  const std::optional<UrlParts> endpoint = urlParts(options.cEndpoint);
  if (endpoint) {
    cHost = endpoint->cHost;
    nPort = endpoint->portOr(443);
  }
  // An endpoint that could not be split leaves cHost empty, and the lookup is made with that empty
  // name.
  const NameLookup lookup = lookUpHost(cHost, nPort);
  if (!lookup.cError.empty())
    return finish("names", false, tStart, lookup.cError,
                  lookup.cError + "; check the endpoint's name and the DNS settings",
                  kDiagLocalProblem);
  aAddresses = lookup.aAddresses;
  std::string cDetail = cHost + " → " + joined(aAddresses, ", ");

  // The probe, as each query runs it before it sends anything.
  const std::string cProbe = options.cProbeHost;
  WSASTARTUP();
  const std::string cProbeAddress = GETHOSTBYNAME(cProbe);
  WSACLEANUP();
  // The lookup's answer for a name it cannot resolve is this address, not an error code.
  if (cProbeAddress == "0.0.0.0")
    return finish("names", false, tStart,
                  cDetail + "; the probe host " + cProbe + " does not resolve",
                  "the probe host " + cProbe + " does not resolve, so wscheck says \"" +
                      std::string(kNoConnectionText) +
                      "\" and sends nothing; check the network and the DNS settings",
                  kDiagLocalProblem);
  return finish("names", true, tStart, cDetail + "; probe " + cProbe + " → " + cProbeAddress);
}

// Opens the TCP connection that tlsStep inspects. A proxy route passes without one, and an
// unusable proxy ends the run before any address is tried.
bool Diagnosis::connectStep() {
  const auto tStart = Clock::now();
  const ProxyRoute route = policy.routeFor("https", cHost);
  if (route.eKind == ProxyRoute::Kind::Unusable)
    return finish("connect", false, tStart, "the proxy cannot be used: " + route.cProblem, {},
                  kDiagLocalProblem);
  if (route.eKind == ProxyRoute::Kind::HttpProxy) {
    // The stacks tunnel through the proxy; a direct connection says nothing
    // of their road, so the TLS step is left to them.
    lProxied = true;
    return finish("connect", true, tStart,
                  "through the proxy " + route.cHost + ":" + std::to_string(route.nPort) +
                      "; not checked directly");
  }
  // Shares of the time left: this wait, the handshake's and two for each
  // stack.
  const TcpConnection connection = connectToFirst(aAddresses, nPort, waitFor(6));
  // Refusals can exist beside a success: when the first address refuses and the second answers,
  // the step passes and names the refusal in its detail.
  const std::string cRefusals = joined(connection.aRefusals, "; ");
  if (connection.fdSocket < 0)
    return finish("connect", false, tStart, cRefusals,
                  "nothing answers at " + cHost + " port " + std::to_string(nPort) + " (" +
                      cRefusals + "); check the endpoint's port, a firewall or the service",
                  kDiagLocalProblem);
  // The socket is left open here because the handshake takes place on it.
  fdConnected = connection.fdSocket;
  return finish("connect", true, tStart,
                connection.cAddress + " port " + std::to_string(nPort) +
                    (cRefusals.empty() ? "" : " (after " + cRefusals + ")"));
}

// Judges the handshake, then the trust in the chain, then the host name. Each test returns on
// failure, so a certificate that is both expired and for another host is reported as expired.
bool Diagnosis::tlsStep() {
  const auto tStart = Clock::now();
  if (lProxied) return finish("TLS", true, tStart, "through the proxy; judged by the stacks");
  // The shorter window goes into a copy, so the member policy keeps its full window. Five shares
  // are this handshake and two for each of two stacks.
  TransportPolicy handshakePolicy = policy;
  handshakePolicy.nStallWindow = waitFor(5);
  const TlsFacts tls = inspectTls(fdConnected, cHost, handshakePolicy);
  fdConnected = -1;
  // The certificate's life is stored before anything is judged, so the report has it even when the
  // step fails on trust or host name.
  if (!tls.aChain.empty()) {
    const CertificateFacts& first = tls.aChain.front();
    report.certificate = CertificateLife{first.cNotAfter, first.nNotAfterEpoch, first.nDaysLeft};
  }
  const std::string cTrust = trustDescription();
  if (!tls.lHandshake)
    return finish("TLS", false, tStart, "handshake failed: " + tls.cError,
                  tls.lNotTls ? "port " + std::to_string(nPort) + " of " + cHost +
                                    " answers without TLS (plain HTTP or another protocol); "
                                    "check the endpoint's port"
                  : tls.lTimedOut ? "the TLS handshake with " + cHost + " failed: " + tls.cError
                                  : "the TLS handshake with " + cHost +
                                        " failed; the TLS step's detail tells how",
                  kDiagLocalProblem);
  std::string cDetail = tls.cProtocol + ", " + tls.cCipher;
  // Certificates are numbered in chain order, and number 0 is the one judged as the service's own.
  for (std::size_t n = 0; n < tls.aChain.size(); ++n) {
    const CertificateFacts& cert = tls.aChain[n];
    cDetail += "; [" + std::to_string(n) + "] " + cert.cSubject + " by " + cert.cIssuer + ", " +
               cert.cNotBefore + " to " + cert.cNotAfter + " (" + std::to_string(cert.nDaysLeft) +
               " days left)";
  }
  cDetail += tls.lNamesTold ? "; names " + joined(tls.aNames, ", ")
                            : std::string("; names not told by the TLS library");
  if (!policy.cTrustProblem.empty()) cDetail += "; SSL_CERT_FILE: " + policy.cTrustProblem;
  // An empty chain gives a blank record, so the texts below can be built without testing for one.
  const CertificateFacts leaf = tls.aChain.empty() ? CertificateFacts{} : tls.aChain.front();
  // For an expired certificate the days left are negative: -3 is turned round and reads "3 days
  // ago".
  if (tls.eTrust != TrustFault::None) {
    std::string cWhy = "the certificate of " + cHost + " is not trusted";
    if (tls.eTrust == TrustFault::Expired)
      cWhy = "the certificate of " + cHost + " expired on " + leaf.cNotAfter + " (" +
             std::to_string(-leaf.nDaysLeft) + " days ago)";
    else if (tls.eTrust == TrustFault::SelfSigned)
      cWhy = "the certificate of " + cHost + " is self-signed and not in " + cTrust +
             "; name its authority in SSL_CERT_FILE";
    else if (tls.eTrust == TrustFault::UnknownIssuer)
      cWhy += ": its authority is not in " + cTrust + "; name it in SSL_CERT_FILE";
    else
      cWhy += "; the TLS step's detail tells why";
    return finish("TLS", false, tStart, cDetail + "; verification: " + tls.cVerifyText, cWhy,
                  kDiagLocalProblem);
  }
  if (!tls.lHostMatches)
    return finish("TLS", false, tStart, cDetail + "; host name does not match",
                  "the certificate of " + cHost + " is for " + joined(tls.aNames, ", ") +
                      ", not for " + cHost,
                  kDiagLocalProblem);
  cDetail += "; verified against " + cTrust + ", host name matches";
  // A near expiry does not fail the step. It is told here in the detail, and verdictWhenWell turns
  // it into the run's warning.
  if (leaf.nDaysLeft < kCertificateWarningDays)
    cDetail += "; warning: the certificate expires on " + leaf.cNotAfter + ", in " +
               std::to_string(leaf.nDaysLeft) + " days";
  return finish("TLS", true, tStart, cDetail);
}

// Sends the same request over the chosen stacks, libcurl first, and stores an outcome for each. A
// failure in one does not stop the other, because the later steps can work from a single answer
// and the comparison needs to know about both.
void Diagnosis::requestSteps() {
  const bool lCurl = options.eStacks != StackChoice::Object;
  const bool lObject = options.eStacks != StackChoice::Curl;
  // The count of stacks still to run is the number of shares. The first of two gets half the time
  // left, and the second what then remains.
  int nStacksLeft = (lCurl ? 1 : 0) + (lObject ? 1 : 0);
  for (int nStack = 0; nStack < 2; ++nStack) {
    if (!(nStack == 0 ? lCurl : lObject)) continue;
    const auto tStart = Clock::now();
    // Both stay empty without a deadline, and the stack then runs under the policy in force.
    std::optional<ScopedTransportPolicy> shortened;
    std::optional<std::chrono::milliseconds> nLimit;
    if (tDeadline) {
      // The stall rule ends a silent transfer a window on, and the stacks
      // look at it an eighth of a window apart; the hard limit ends one that
      // keeps trickling.
      nLimit = waitFor(nStacksLeft) * 9 / 10;
      TransportPolicy stackPolicy = transportPolicy();
      // With 20 seconds left, two stacks and a longer policy window, the share is 10 seconds, the
      // hard limit 9 and the stall window 7.2. An eighth of that is 0.9, so a silent transfer is
      // noticed by 8.1 seconds, before the hard limit falls.
      stackPolicy.nStallWindow = std::min(stackPolicy.nStallWindow, *nLimit * 4 / 5);
      shortened.emplace(stackPolicy);
    }
    --nStacksLeft;
    // The limit goes to libcurl as a duration and to the request object as a point in time,
    // counted from the start of the step.
    StackOutcome outcome =
        nStack == 0 ? sendOverCurl(request, nLimit)
                    : sendOverRequestObject(
                          request, nLimit ? std::optional(tStart + *nLimit) : std::nullopt);
    // The shortened policy ends here, before the other stack takes its own copy of the policy in
    // force.
    shortened.reset();
    const std::string cStep = "request " + outcome.cStack;
    // These texts can hold whatever the service sent, so they are flattened and scrubbed before
    // the outcome is stored. Later steps, such as the search for the realm, read the cleaned form.
    for (std::string* pText : {&outcome.cError, &outcome.cContentType, &outcome.cLocation,
                               &outcome.cChallenge, &outcome.cDate})
      *pText = secrets.scrub(oneLine(*pText, 300));
    // Stored before it is judged, so that compareStep also finds the stacks that failed.
    report.aStacks.push_back(outcome);
    if (!outcome.lAnswered) {
      finish(cStep, false, tStart,
             arrivalText(outcome) + "; " + stackName(outcome) + " said: " + outcome.cError,
             faultVerdict(outcome));
      continue;
    }
    std::string cDetail = arrivalText(outcome) + ", " +
                          (outcome.cContentType.empty() ? "no content type" : outcome.cContentType);
    cDetail += clockWarning(outcome.cDate);
    // A redirect fails this step but counts as an answer, so the account and reply steps still
    // read it.
    if (outcome.nStatus >= 300 && outcome.nStatus < 400) {
      const std::string cTo = outcome.cLocation.empty() ? "" : " to " + outcome.cLocation;
      finish(cStep, false, tStart, cDetail + "; redirect" + cTo + " not followed",
             redirectVerdict(options.cEndpoint, outcome));
      continue;
    }
    finish(cStep, true, tStart, cDetail);
  }
}

// Gives a pointer into report.aStacks, or null when no stack got an answer. It stays valid as long
// as nothing is added there, so it is used after requestSteps has ended.
const StackOutcome* Diagnosis::firstAnswer() const {
  for (const StackOutcome& outcome : report.aStacks)
    if (outcome.lAnswered) return &outcome;
  return nullptr;
}

void Diagnosis::accountStep() {
  const auto tStart = Clock::now();
  const StackOutcome* pAnswer = firstAnswer();
  // No step is recorded without an answer; the request steps have already given the verdict.
  if (!pAnswer) return;
  if (pAnswer->nStatus == 401 || pAnswer->nStatus == 403) {
    const std::string cRealm = realmOf(pAnswer->cChallenge);
    const std::string cWhy = "the service refused the account " + request.USER +
                             "; check wscheck.ini" +
                             (cRealm.empty() ? "" : " (realm \"" + cRealm + "\")");
    finish("account", false, tStart, "status " + std::to_string(pAnswer->nStatus) + ": " + cWhy,
           cWhy);
    return;
  }
  // Passing means no more than that the status is neither 401 nor 403: a 500 passes here and is
  // left to the reply step.
  finish("account", true, tStart, "not refused (status " + std::to_string(pAnswer->nStatus) + ")");
}

// Decodes the body of the first answer. A body that is not whole JSON is reported before the
// status is looked at, so a 500 with a broken body is told as broken JSON.
void Diagnosis::replyStep() {
  const auto tStart = Clock::now();
  const StackOutcome* pAnswer = firstAnswer();
  if (!pAnswer) return;
  const ReplyReading reading = readReply(pAnswer->uBody.str());
  std::string cDetail =
      stackName(*pAnswer) + ": " +
      (reading.lWhole ? "decoded, " : "not whole: " + reading.cWhere + "; kept ") +
      shapeSummary(reading.hReply);
  // The part about records is left out when the reply has no main array, which an empty key shows.
  if (const MainArray main = mainArray(reading.hReply); !main.cKey.empty())
    cDetail += "; " + groupedNumber(main.nRecords) + " records under " + main.cKey;
  if (pAnswer->lByteOrderMark) cDetail += "; a byte-order mark starts it (dropped)";
  const std::string cCharset = charsetOf(pAnswer->cContentType);
  cDetail +=
      "; charset " + (cCharset.empty() ? std::string("not named (read as UTF-8)") : cCharset);
  if (!reading.lWhole) {
    finish("reply", false, tStart, cDetail,
           "the reply is not whole JSON (" + reading.cWhere + "); the program shows what it read");
    return;
  }
  // A 404 reads as a rejected request and a 503 as a failed service. The service's own message is
  // quoted when the reply has one.
  if (pAnswer->nStatus < 200 || pAnswer->nStatus >= 300) {
    std::string cMessage = messageOf(reading.hReply);
    const bool lRejected = pAnswer->nStatus >= 400 && pAnswer->nStatus < 500;
    finish("reply", false, tStart, cDetail,
           "the service answered " + std::to_string(pAnswer->nStatus) +
               (cMessage.empty() ? "" : ": \"" + cMessage + "\"") +
               (lRejected ? "; the service rejected the request" : "; the service failed"));
    return;
  }
  finish("reply", true, tStart, cDetail);
}

// Compares in order of cost: whether both answered, then the status, then the hash of the body,
// and the decoded trees last. With a single stack there is nothing to compare and no step is
// recorded.
void Diagnosis::compareStep() {
  if (report.aStacks.size() < 2) return;
  const auto tStart = Clock::now();
  // The positions hold because requestSteps stores libcurl's outcome first.
  const StackOutcome& curl = report.aStacks[0];
  const StackOutcome& object = report.aStacks[1];
  if (!curl.lAnswered || !object.lAnswered) {
    report.lSameAnswer = false;
    finish("compare", false, tStart,
           !curl.lAnswered && !object.lAnswered
               ? "neither stack got a whole answer"
               : "only " + stackName(curl.lAnswered ? curl : object) + " got a whole answer");
    return;
  }
  if (curl.nStatus != object.nStatus) {
    finish("compare", false, tStart,
           "status " + std::to_string(curl.nStatus) + " over libcurl, " +
               std::to_string(object.nStatus) + " over the request object");
    return;
  }
  if (curl.cSha256 == object.cSha256) {
    report.lSameAnswer = true;
    finish("compare", true, tStart,
           "same status, same body (sha256 " + curl.cSha256.substr(0, 16) + "…)");
    return;
  }
  // Both bodies are decoded to find where they part. Bodies that differ in spacing alone give
  // equal trees and no place, yet the step still fails, because the bytes were not the same.
  const std::optional<std::string> cAt =
      firstDifference(readReply(curl.uBody.str()).hReply, readReply(object.uBody.str()).hReply);
  const std::string cBodies = "bodies differ (" + groupedNumber(curl.nBytes) + " and " +
                              groupedNumber(object.nBytes) + " bytes)";
  finish("compare", false, tStart,
         cBodies + (cAt ? "; the decoded trees first differ at " + *cAt
                        : "; the decoded trees are the same"),
         "the two stacks got different answers: " + cBodies +
             (cAt ? ", first differing at " + *cAt : ""));
}

void Diagnosis::shapeStep() {
  // An earlier failure skips this step, so a bad reply is neither saved as a baseline nor measured
  // against one.
  if (options.baselineFile.empty() || !report.cVerdict.empty()) return;
  const auto tStart = Clock::now();
  const StackOutcome* pAnswer = firstAnswer();
  // The pointer cannot be null here: at least one stack has run, and an empty verdict means that
  // none of them failed.
  const ReplyShape shape = replyShape(readReply(pAnswer->uBody.str()).hReply);
  const std::string cFile = options.baselineFile.string();
  std::error_code error;
  // The first run with a baseline file writes it from the current reply and passes; later runs
  // compare with it.
  if (!std::filesystem::exists(options.baselineFile, error)) {
    const std::string cProblem = replaceFileWhole(options.baselineFile, shapeText(shape));
    if (!cProblem.empty()) {
      finish("shape", false, tStart, "cannot save the baseline: " + cProblem, {},
             kDiagLocalProblem);
      // Set after finish, which has just put Critical there: a baseline that cannot be saved says
      // nothing about the service.
      report.eState = DiagState::Unknown;
      return;
    }
    finish("shape", true, tStart,
           "baseline saved to " + cFile + " (" + std::to_string(shape.kinds.size()) + " paths)");
    return;
  }
  const FileBytes bytes = FileBytes::read(options.baselineFile.string());
  // Holds the system's reason when the file cannot be read; otherwise readShapeText may fill it
  // with what is wrong in the text.
  std::string cWhy = bytes.ok() ? "" : std::strerror(bytes.errorNumber());
  const std::optional<ReplyShape> baseline =
      bytes.ok() ? readShapeText(bytes.view(), cWhy) : std::nullopt;
  if (!baseline) {
    // The file is left as it is: it may be the one an administrator meant.
    finish("shape", false, tStart,
           "cannot read the baseline " + cFile + ": " + (cWhy.empty() ? "read error" : cWhy), {},
           kDiagLocalProblem);
    report.eState = DiagState::Unknown;
    return;
  }
  // Set even when nothing moved, so the report can tell an empty drift from a comparison that was
  // not made.
  report.drift = shapeDrift(*baseline, shape);
  if (report.drift->empty()) {
    finish("shape", true, tStart,
           "as the baseline " + cFile + " (" + std::to_string(shape.kinds.size()) + " paths)");
    return;
  }
  const std::string cDrift =
      "the reply's shape moved from the baseline: " + driftText(*report.drift);
  report.aWarnings.push_back(cDrift);
  // The step is added by hand because a failing finish would make it the verdict, with the state
  // Critical. The empty verdict lets verdictWhenWell run and turn the warning into the result.
  report.aSteps.push_back({"shape", false,
                           std::chrono::duration<double, std::milli>(Clock::now() - tStart).count(),
                           secrets.scrub(oneLine(cDrift + " (" + cFile + ")"))});
  if (options.onStep) options.onStep(report.aSteps.back());
}

// Runs when no step gave a verdict, so there is an answer to describe. It chooses between OK and
// WARNING and fits the exit code and state to the choice.
void Diagnosis::verdictWhenWell() {
  const StackOutcome* pAnswer = firstAnswer();
  std::vector<std::string> aTimes;
  for (const StackOutcome& outcome : report.aStacks)
    aTimes.push_back(secondsOf(outcome.nTotalMs));
  const std::string cOver = report.aStacks.size() == 2 ? "both stacks" : stackName(*pAnswer);
  const std::string cAnswered =
      "the service answered " + std::to_string(pAnswer->nStatus) + " with " +
      groupedNumber(mainArray(readReply(pAnswer->uBody.str()).hReply).nRecords) + " records over " +
      cOver + " (" + joined(aTimes, " / ") + ")";
  // Put at the front, so the expiry is named before a moved shape when both occur.
  if (report.certificate && report.certificate->nDaysLeft < kCertificateWarningDays)
    report.aWarnings.insert(report.aWarnings.begin(),
                            "the certificate of " + cHost + " expires on " +
                                report.certificate->cNotAfter + ", in " +
                                std::to_string(report.certificate->nDaysLeft) + " days");
  // A warning leaves lOk unset; the exit code and state tell it apart from a failure.
  if (!report.aWarnings.empty()) {
    report.eState = DiagState::Warning;
    report.nExitCode = kDiagWarning;
    report.cVerdict =
        "WARNING: " + secrets.scrub(oneLine(joined(report.aWarnings, "; "))) + "; " + cAnswered;
    return;
  }
  report.lOk = true;
  report.eState = DiagState::Ok;
  report.nExitCode = kDiagAllWell;
  report.cVerdict = "OK: " + cAnswered;
}

DiagnosisReport Diagnosis::run() {
  // The clock starts before the settings are read, so the time the early steps take is lost to the
  // waits that follow.
  if (options.nTimeout) tDeadline = Clock::now() + *options.nTimeout;
  // The chain stops at the first false, and no request goes out after a local problem. The steps
  // inside run regardless of each other's result and decide for themselves whether they have
  // something to work on.
  if (settingsStep() && namesStep() && connectStep() && tlsStep()) {
    requestSteps();
    accountStep();
    replyStep();
    compareStep();
    shapeStep();
    if (report.cVerdict.empty()) verdictWhenWell();
  }
  // Two stacks must have run for the answers to count as the same.
  report.lSameAnswer = report.lSameAnswer && report.aStacks.size() == 2;
  // The OK text was put together without passing through finish, so the verdict is scrubbed once
  // more here.
  report.cVerdict = secrets.scrub(report.cVerdict);
  return report;
}

}  // namespace

// A fresh object for each call keeps steps, secrets and deadline from one run out of the next.
DiagnosisReport runDiagnosis(const DiagnosisOptions& options) {
  return Diagnosis(options).run();
}

}  // namespace ws
