/*
 * Sends one service request through either of two HTTP stacks and fills the same kind of outcome
 * from each, so the two can be set side by side. Each sender first takes what is known of the
 * arrival, then branches: a failed transfer yields an error text, a byte count and a fault, while
 * an answered one yields the body, its length and its SHA-256. The stacks report failures in
 * different terms, so each has its own mapping onto StackFault.
 */
#include "tools/diagnosis_stacks.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <chrono>

#include "app/recupera_info_curl.h"
#include "automation/xml_http_exchange.h"
#include "net/curl_handle.h"
#include "net/transport_policy.h"
#include "tools/curl_facts.h"

namespace ws {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The hash is of the body the program reads, after a byte-order mark, since
// the request object's exchange drops one before anything sees it. The body
// is kept as the stack's own buffer became it, not copied.
void takeBody(StackOutcome& outcome, Value uBody) {
  const std::string_view cBody = uBody.str();
  outcome.nBytes = cBody.size();
  // Wraps the body's bytes without copying them, so uBody must stay in place until the hash is
  // done; it is moved into the outcome last.
  const QByteArray aBytes =
      QByteArray::fromRawData(cBody.data(), static_cast<qsizetype>(cBody.size()));
  outcome.cSha256 =
      QCryptographicHash::hash(aBytes, QCryptographicHash::Sha256).toHex().toStdString();
  outcome.uBody = std::move(uBody);
}

StackFault objectFault(const HttpExchangeResult& answer) {
  const HttpExchangeFacts& facts = answer.facts;
  const std::string& cText = answer.cFailureText;
  const TransportPolicy policy = transportPolicy();
  // The size cap is recognised by the ending of the failure text, and this test comes before the
  // failure kind is looked at.
  if (cText.ends_with(TransportPolicy::sizeCapProblem(policy.nMaxReplyBytes)))
    return StackFault::PastCap;
  switch (answer.eFailure) {
    case HttpExchangeFailure::None:
      return StackFault::None;
    case HttpExchangeFailure::CannotConnect:
    case HttpExchangeFailure::HostNotFound:
      return StackFault::Connect;
    case HttpExchangeFailure::Tls:
    case HttpExchangeFailure::Certificate:
      return StackFault::Tls;
    case HttpExchangeFailure::TimedOut:
      // A time-out has three readings: the overall bound, known by its wording; a stall after some
      // bytes came; or no byte at all.
      if (cText.ends_with("the time allowed for it ended")) return StackFault::RunBound;
      return facts.nReceivedBytes > 0 ? StackFault::Stalled : StackFault::NothingArrived;
    case HttpExchangeFailure::Transfer:
      break;
  }
  // A broken transfer is narrowed down in order: an unfinished head past the limit, a refused
  // coding, no bytes at all, then a break after a full head. Bytes that came without a full head,
  // within the limit, end as Other.
  if (!facts.lHeadReceived && facts.nReceivedBytes > TransportPolicy::kMaxHeadBytes)
    return StackFault::HeadTooLarge;
  if (cText.find("coding") != std::string::npos) return StackFault::CodingRefused;
  if (facts.nReceivedBytes == 0) return StackFault::ClosedWithoutAnswer;
  if (facts.lHeadReceived) return StackFault::CutShort;
  return StackFault::Other;
}

}  // namespace

StackOutcome sendOverCurl(const ServiceRequest& request,
                          std::optional<std::chrono::milliseconds> nLimit) {
  StackOutcome outcome;
  outcome.cStack = "curl";
  outcome.nWindowMs = static_cast<double>(transportPolicy().nStallWindow.count());
  CurlHandle HCURL;
  if (HCURL.isNull()) {
    outcome.cError = "libcurl could not make a handle";
    return outcome;
  }
  const Value AHEADERS = curlHeaderArray(request);
  prepareCurlTransfer(HCURL, request, AHEADERS);
  CURL* pEasy = HCURL.easy();
  // Set after the common set-up, so that the set-up cannot replace it.
  if (nLimit) curl_easy_setopt(pEasy, CURLOPT_TIMEOUT_MS, static_cast<long>(nLimit->count()));
  const int nCode = HCURL.perform();
  // The handle is asked for its facts before cleanUp, on failure as well as on success.
  readCurlArrival(pEasy, outcome);
  const std::string cProblem = HCURL.policyProblem();
  if (nCode != CURLE_OK) {
    // A negative figure is raised to 0, since the cast to unsigned would turn it into a huge
    // count.
    outcome.nBytes = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, curlInfoNumber(pEasy, CURLINFO_SIZE_DOWNLOAD_T)));
    outcome.cError = curl_easy_strerror(static_cast<CURLcode>(nCode));
    if (!cProblem.empty()) outcome.cError += ": " + cProblem;
    outcome.eFault = curlFault(nCode, cProblem, outcome, nLimit.has_value());
    // libcurl tells the status once its line came; a rule on the head's
    // lines stops it before the head is whole.
    if (outcome.eFault == StackFault::HeadTooLarge || outcome.eFault == StackFault::CodingRefused)
      outcome.lHeadReceived = false;
    HCURL.cleanUp();
    return outcome;
  }
  outcome.lAnswered = true;
  readCurlAnswerHeaders(pEasy, outcome);
  TextBuffer download = HCURL.handOverDownload();
  // The mark must be looked for before it is skipped; length and hash are then taken from what
  // remains.
  outcome.lByteOrderMark = download.view().starts_with(kByteOrderMark);
  skipByteOrderMark(download);
  takeBody(outcome, download.takeValue());
  HCURL.cleanUp();
  return outcome;
}

StackOutcome sendOverRequestObject(const ServiceRequest& request,
                                   std::optional<std::chrono::steady_clock::time_point> tDeadline) {
  StackOutcome outcome;
  outcome.cStack = "object";
  outcome.nWindowMs = static_cast<double>(transportPolicy().nStallWindow.count());
  HttpExchangeRequest exchange{"POST", request.CENDPOINT, {}, true, request.ENVIAR, tDeadline};
  for (const HeaderField& header : automationHeaders(request))
    exchange.aHeaders.emplace_back(header.cName, header.cValue);
  // The total is measured around the call here, while the phases come from the exchange's own
  // facts.
  const auto tStart = std::chrono::steady_clock::now();
  HttpExchangeResult answer = exchangeHttp(exchange);
  outcome.nTotalMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
  // Copied before the failure test, so a failed exchange still tells how far it got.
  outcome.nDnsMs = answer.facts.nHostFoundMs;
  outcome.nConnectMs = answer.facts.nConnectedMs;
  outcome.nTlsMs = answer.facts.nEncryptedMs;
  outcome.nFirstByteMs = answer.facts.nFirstByteMs;
  outcome.nStatus = answer.nStatus;
  outcome.lHeadReceived = answer.facts.lHeadReceived;
  outcome.nAnnouncedBytes = answer.facts.nAnnouncedBytes;
  if (answer.eFailure != HttpExchangeFailure::None) {
    outcome.cError = answer.cFailureText;
    outcome.nBytes = answer.facts.nBodyBytes;
    outcome.eFault = objectFault(answer);
    return outcome;
  }
  outcome.lAnswered = true;
  outcome.cContentType = answer.cContentType;
  takeBody(outcome, std::move(answer.uBody));
  return outcome;
}

}  // namespace ws
