#include "tools/diagnosis_arrival.h"

#include <QUrl>
#include <chrono>
#include <ctime>

#include "net/transport_policy.h"
#include "tools/diagnosis_text.h"

namespace ws {

namespace {

std::string windowText(const StackOutcome& outcome) {
  return secondsText(std::chrono::milliseconds(static_cast<std::int64_t>(outcome.nWindowMs)));
}

// "405 of 810 bytes", or "405 bytes" when the head announced no length.
std::string bodyBytes(const StackOutcome& outcome) {
  return groupedNumber(outcome.nBytes) +
         (outcome.nAnnouncedBytes >= 0
              ? " of " + groupedNumber(static_cast<std::uint64_t>(outcome.nAnnouncedBytes))
              : "") +
         " bytes";
}

// The part of a stack's text that the transport policy wrote, which is ours
// and plain; empty when there is none.
std::string policyWords(const std::string& cError, const char* cFrom) {
  const auto nAt = cError.find(cFrom);
  return nAt == std::string::npos ? std::string() : cError.substr(nAt);
}

constexpr std::chrono::minutes kClockSkewLimit{5};

}  // namespace

std::string clockWarning(const std::string& cDate) {
  if (cDate.empty()) return {};
  std::tm when{};
  if (!strptime(cDate.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &when)) return {};
  const std::time_t tServer = timegm(&when);
  const auto nSkew = std::chrono::seconds(std::time(nullptr) - tServer);
  if (std::chrono::abs(nSkew) <= kClockSkewLimit) return {};
  return "; warning: the local clock is " + std::to_string(std::chrono::abs(nSkew).count()) +
         " s " + (nSkew.count() > 0 ? "ahead of" : "behind") + " the server's (Date: " + cDate +
         ")";
}

std::string redirectVerdict(const QUrl& endpoint, const StackOutcome& outcome) {
  const std::string cStatus = " (" + std::to_string(outcome.nStatus) + ")";
  if (outcome.cLocation.empty())
    return "the service answers with a redirect" + cStatus +
           " without saying where to; the service must answer itself";
  const QUrl target = endpoint.resolved(QUrl(QString::fromStdString(outcome.cLocation)));
  const std::string cTarget = oneLine(target.toString().toStdString(), 300);
  if (target.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash) ==
      endpoint.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash))
    return "the service redirects to " + cTarget + cStatus +
           ", the very address asked (a redirect loop); only the service can mend it";
  const std::string cNever = "; wscheck never follows a redirect";
  if (target.scheme() != "https")
    return "the service redirects to " + cTarget + cStatus + ", which is not https" + cNever;
  if (target.host().compare(endpoint.host(), Qt::CaseInsensitive) != 0 ||
      target.port(443) != endpoint.port(443))
    return "the service redirects to another host, " + target.host().toStdString() + ": " +
           cTarget + cStatus + cNever +
           ", so wscheck reaches the service only once it is built with that endpoint";
  return "the service redirects to " + cTarget + cStatus + " on the same host" + cNever +
         ", so wscheck reaches the service only once it is built with that endpoint";
}

std::string stackName(const StackOutcome& outcome) {
  return outcome.cStack == "curl" ? "libcurl" : "the request object";
}

std::string arrivalText(const StackOutcome& outcome) {
  std::string cText =
      outcome.nStatus > 0 ? "status " + std::to_string(outcome.nStatus) : "no status";
  cText += outcome.lHeadReceived ? ", head received, " : ", no whole head, ";
  cText +=
      bodyBytes(outcome) + ", first byte " +
      (outcome.nFirstByteMs < 0 ? std::string("never") : millisecondsText(outcome.nFirstByteMs)) +
      ", total " + millisecondsText(outcome.nTotalMs);
  return cText;
}

std::string faultVerdict(const StackOutcome& outcome) {
  const std::string cStatus =
      outcome.nStatus > 0 ? " (status " + std::to_string(outcome.nStatus) + ")" : "";
  const std::string cAnswered =
      outcome.nStatus > 0 ? "the service answered " + std::to_string(outcome.nStatus) + ", but "
                          : "";
  const std::string cFloor = groupedNumber(transportPolicy().nFloorBytes);
  std::string cWhy;
  switch (outcome.eFault) {
    case StackFault::CutShort:
      if (outcome.nAnnouncedBytes >= 0)
        cWhy = "the answer was cut short at byte " + groupedNumber(outcome.nBytes) + " of " +
               groupedNumber(static_cast<std::uint64_t>(outcome.nAnnouncedBytes)) + cStatus;
      else if (outcome.cError.find(TransportPolicy::kCutWithoutCloseNotice) != std::string::npos)
        cWhy = "the answer ended after " + groupedNumber(outcome.nBytes) +
               " bytes without TLS's close notice, so it may be cut short" + cStatus;
      else
        cWhy = "the connection broke after " + groupedNumber(outcome.nBytes) +
               " bytes of the answer" + cStatus;
      break;
    case StackFault::Stalled:
      cWhy = outcome.lHeadReceived ? "the service sent the head" + cStatus + " and " +
                                         bodyBytes(outcome) + " of the body, then less than " +
                                         cFloor + " bytes for " + windowText(outcome)
                                   : "the service sent part of the head, then less than " + cFloor +
                                         " bytes for " + windowText(outcome);
      break;
    case StackFault::NothingArrived:
      cWhy = outcome.nConnectMs < 0 ? "no connection within " + windowText(outcome)
             : outcome.nTlsMs < 0
                 ? "no TLS answer within " + windowText(outcome)
                 : "nothing at all came for " + windowText(outcome) + " after the request";
      break;
    case StackFault::HeadTooLarge:
      cWhy = "the answer's headers are too large (more than " +
             groupedNumber(TransportPolicy::kMaxHeadBytes) + " bytes; both stacks stop there)";
      break;
    case StackFault::CodingRefused:
      cWhy = cAnswered + (policyWords(outcome.cError, "the answer came in").empty()
                              ? std::string("the answer came in a coding that was not asked for")
                              : policyWords(outcome.cError, "the answer came in"));
      break;
    case StackFault::PastCap:
      cWhy = cAnswered + policyWords(outcome.cError, "the answer is larger than") +
             " (max_reply_bytes in wscheck.ini)";
      break;
    case StackFault::ClosedWithoutAnswer:
      cWhy = "the service closed the connection without an answer";
      break;
    case StackFault::RunBound:
      cWhy = "the time allowed for the run ended it, " +
             (outcome.lHeadReceived ? "after the head" + cStatus + " and " + bodyBytes(outcome)
              : outcome.nFirstByteMs >= 0 ? std::string("after part of the head")
                                          : std::string("before any answer"));
      break;
    case StackFault::Connect:
      cWhy = "it could not connect to the service";
      break;
    case StackFault::Tls:
      cWhy = "the TLS handshake failed";
      break;
    case StackFault::NotTls:
      cWhy = "the port answers without TLS";
      break;
    case StackFault::None:
    case StackFault::Other:
      cWhy = "the transfer failed after " + bodyBytes(outcome) + cStatus +
             "; the step's detail tells how";
      break;
  }
  return stackName(outcome) + ": " + cWhy;
}

const char* faultName(StackFault eFault) {
  switch (eFault) {
    case StackFault::None:
      return "none";
    case StackFault::Connect:
      return "connect";
    case StackFault::Tls:
      return "tls";
    case StackFault::NotTls:
      return "not_tls";
    case StackFault::NothingArrived:
      return "nothing_arrived";
    case StackFault::Stalled:
      return "stalled";
    case StackFault::CutShort:
      return "cut_short";
    case StackFault::HeadTooLarge:
      return "head_too_large";
    case StackFault::CodingRefused:
      return "coding_refused";
    case StackFault::PastCap:
      return "past_cap";
    case StackFault::ClosedWithoutAnswer:
      return "closed_without_answer";
    case StackFault::RunBound:
      return "run_bound";
    case StackFault::Other:
      break;
  }
  return "other";
}

const char* stateName(DiagState eState) {
  switch (eState) {
    case DiagState::Ok:
      return "OK";
    case DiagState::Warning:
      return "WARNING";
    case DiagState::Critical:
      return "CRITICAL";
    case DiagState::Unknown:
      break;
  }
  return "UNKNOWN";
}

}  // namespace ws
