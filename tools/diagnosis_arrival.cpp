/*
 * Turns what a stack received into plain words: one line of arrival facts, a verdict for each kind
 * of fault, a verdict for a redirect and a warning about the local clock. The verdicts are built
 * from the fields of StackOutcome, and words from its error text enter only where the transport
 * policy's own phrase is found in it. The clock warning parses the server's Date header by hand;
 * the redirect verdict resolves the target and compares it with the endpoint part by part. No
 * state is kept between calls, so the functions can be called in any order.
 */
#include "tools/diagnosis_arrival.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "net/transport_policy.h"
#include "net/url_parts.h"
#include "tools/diagnosis_text.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

// The cast drops any fraction, so a window of 1500.9 ms is told as 1500 ms.
std::string windowText(const StackOutcome& outcome) {
  return secondsText(std::chrono::milliseconds(static_cast<std::int64_t>(outcome.nWindowMs)));
}

// "405 of 810 bytes", or "405 bytes" when the head announced no length.
std::string bodyBytes(const StackOutcome& outcome) {
  // An announced length of 0 is still told, as " of 0"; only a negative one means none. The sign
  // is tested before the cast, because -1 would become a huge unsigned number.
  return groupedNumber(outcome.nBytes) +
         (outcome.nAnnouncedBytes >= 0
              ? " of " + groupedNumber(static_cast<std::uint64_t>(outcome.nAnnouncedBytes))
              : "") +
         " bytes";
}

// The part of a stack's text that the transport policy wrote, which is ours
// and plain; empty when there is none.
std::string policyWords(const std::string& cError, const char* cFrom) {
  // Keeps everything from the phrase to the end of the text, so whatever the stack put in front of
  // it is dropped.
  const auto nAt = cError.find(cFrom);
  return nAt == std::string::npos ? std::string() : cError.substr(nAt);
}

// A skew of exactly 300 s is still quiet; 301 s warns.
constexpr std::chrono::minutes kClockSkewLimit{5};

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") in seconds since the epoch,
// read without the C library's locale or time zone.
std::optional<std::int64_t> httpDateEpoch(const std::string& cDate) {
  // Three letters and the terminating zero, which is why the format below limits the month to %3s.
  char aMonth[4] = {};
  int nDay = 0, nYear = 0, nHour = 0, nMinute = 0, nSecond = 0;
  // The weekday is skipped and not counted, which leaves six fields to convert. It must be three
  // letters and a comma, so a date that spells out "Sunday" or has no comma ends here without a
  // value.
  if (std::sscanf(cDate.c_str(), "%*3s, %2d %3s %4d %2d:%2d:%2d GMT", &nDay, aMonth, &nYear, &nHour,
                  &nMinute, &nSecond) != 6)
    return std::nullopt;
  constexpr std::array<const char*, 12> aMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Counts from 0, while std::chrono::month counts from 1: "Nov" is found at 10 and becomes month
  // 11 below.
  unsigned nMonth = 0;
  while (nMonth < aMonths.size() && std::strcmp(aMonths[nMonth], aMonth) != 0)
    ++nMonth;
  if (nMonth == aMonths.size()) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(nYear), std::chrono::month(nMonth + 1),
                                         std::chrono::day(static_cast<unsigned>(nDay))};
  // Refuses days the calendar lacks, such as 31 Feb or day 0, before they are turned into a day
  // count.
  if (!date.ok()) return std::nullopt;
  // The example date is day 9075 since the epoch: 9075 * 86400 + 8 * 3600 + 49 * 60 + 37 =
  // 784111777. The LL factors keep the sum in 64 bits.
  return std::chrono::sys_days(date).time_since_epoch().count() * 86400LL + nHour * 3600LL +
         nMinute * 60LL + nSecond;
}

// The same place: the scheme, the host in any letter case, the port and the
// path, a trailing slash aside.
bool samePlace(const UrlParts& a, const UrlParts& b) {
  // "/a//" becomes "/a", while a lone "/" stays, since the loop stops at one character.
  const auto path = [](std::string cPath) {
    while (cPath.size() > 1 && cPath.back() == '/')
      cPath.pop_back();
    return cPath;
  };
  return a.cScheme == b.cScheme && equalIgnoringAsciiCase(a.cHost, b.cHost) &&
         a.portOr(443) == b.portOr(443) && path(a.cPath) == path(b.cPath) &&
         a.lHasQuery == b.lHasQuery;
}

}  // namespace

// The local time is read here, so whatever passed since the server wrote its Date counts into the
// skew. A missing or unreadable date gives no warning instead of a wrong one. With the local clock
// 600 s later than the server's, nSkew is 600 and the text says "600 s ahead of".
std::string clockWarning(const std::string& cDate) {
  if (cDate.empty()) return {};
  const std::optional<std::int64_t> nServer = httpDateEpoch(cDate);
  if (!nServer) return {};
  const auto nSkew = std::chrono::seconds(std::time(nullptr) - *nServer);
  if (std::chrono::abs(nSkew) <= kClockSkewLimit) return {};
  return "; warning: the local clock is " + std::to_string(std::chrono::abs(nSkew).count()) +
         " s " + (nSkew.count() > 0 ? "ahead of" : "behind") + " the server's (Date: " + cDate +
         ")";
}

// The tests run from the most specific finding to the most general, and the first that fits gives
// the verdict. A target that is both on another host and plain http is therefore told as not
// https.
std::string redirectVerdict(const std::string& cEndpoint, const StackOutcome& outcome) {
  const std::string cStatus = " (" + std::to_string(outcome.nStatus) + ")";
  if (outcome.cLocation.empty())
    return "the service answers with a redirect" + cStatus +
           " without saying where to; the service must answer itself";
  const std::string cNever = "; wscheck never follows a redirect";
  const std::optional<UrlParts> endpoint = urlParts(cEndpoint);
  // HTTP allows a Location relative to the address asked, so the target is worked out from both.
  const std::optional<UrlParts> target = resolvedUrl(cEndpoint, outcome.cLocation);
  if (!endpoint || !target)
    return "the service redirects to " + oneLine(outcome.cLocation, 300) + cStatus +
           ", which is not a URL" + cNever;
  const std::string cTarget = oneLine(target->cWhole, 300);
  if (samePlace(*target, *endpoint))
    return "the service redirects to " + cTarget + cStatus +
           ", the very address asked (a redirect loop); only the service can mend it";
  if (target->cScheme != "https")
    return "the service redirects to " + cTarget + cStatus + ", which is not https" + cNever;
  // Another port counts as another host here, even when the host's name is the same.
  if (!equalIgnoringAsciiCase(target->cHost, endpoint->cHost) ||
      target->portOr(443) != endpoint->portOr(443))
    return "the service redirects to another host, " + target->cHost + ": " + cTarget + cStatus +
           cNever + ", so wscheck reaches the service only once it is built with that endpoint";
  // What is left is an https target on the endpoint's host and port that samePlace still found
  // different.
  return "the service redirects to " + cTarget + cStatus + " on the same host" + cNever +
         ", so wscheck reaches the service only once it is built with that endpoint";
}

std::string stackName(const StackOutcome& outcome) {
  return outcome.cStack == "curl" ? "libcurl" : "the request object";
}

// A status can stand beside "no whole head", because the status line arrives before the rest of
// the head.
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

// Each fault picks its own sentence, and the stack's name is put in front at the end. The switch
// has no default, so a StackFault added without a case here would leave that sentence empty.
std::string faultVerdict(const StackOutcome& outcome) {
  // The status is worded twice, as a tail and as an opening clause; both are empty while no status
  // line has come, so the sentences read well without one.
  const std::string cStatus =
      outcome.nStatus > 0 ? " (status " + std::to_string(outcome.nStatus) + ")" : "";
  const std::string cAnswered =
      outcome.nStatus > 0 ? "the service answered " + std::to_string(outcome.nStatus) + ", but "
                          : "";
  const std::string cFloor = groupedNumber(transportPolicy().nFloorBytes);
  std::string cWhy;
  switch (outcome.eFault) {
    case StackFault::CutShort:
      // An announced length is the firmest proof and is tried first: 405 bytes of 810 give "cut
      // short at byte 405 of 810". Without one, the policy's phrase in the error tells a missing
      // close notice from a broken connection.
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
      // The first phase without an end names what was waited for: with nConnectMs at 40 and nTlsMs
      // at -1, the text is "no TLS answer within" the window.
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
      // Falls back to a general sentence when the policy's phrase is not in the error, so that the
      // verdict never ends after "but".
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
      // Tested from the furthest point reached to the least: a whole head implies a first byte, so
      // the head has to be asked about first.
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
    // None shares this text, so an outcome without a fault set still gets a sentence.
    case StackFault::None:
    case StackFault::Other:
      cWhy = "the transfer failed after " + bodyBytes(outcome) + cStatus +
             "; the step's detail tells how";
      break;
  }
  return stackName(outcome) + ": " + cWhy;
}

// Other leaves the switch and shares the last return with any value outside the enumerators.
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
