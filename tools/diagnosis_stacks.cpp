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

namespace ws {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The hash is of the body the program reads, after a byte-order mark, since
// the request object's exchange drops one before anything sees it. The body
// is kept as the stack's own buffer became it, not copied.
void takeBody(StackOutcome& outcome, Value uBody) {
  const std::string_view cBody = uBody.str();
  outcome.nBytes = cBody.size();
  const QByteArray aBytes =
      QByteArray::fromRawData(cBody.data(), static_cast<qsizetype>(cBody.size()));
  outcome.cSha256 =
      QCryptographicHash::hash(aBytes, QCryptographicHash::Sha256).toHex().toStdString();
  outcome.uBody = std::move(uBody);
}

std::string headerValue(CURL* pEasy, const char* cName) {
  curl_header* pHeader = nullptr;
  if (curl_easy_header(pEasy, cName, 0, CURLH_HEADER, -1, &pHeader) != CURLHE_OK) return {};
  return pHeader->value;
}

// A phase's end as libcurl tells it; 0 means the phase was not reached.
double phaseMs(CURL* pEasy, CURLINFO eInfo) {
  curl_off_t nMicroseconds = 0;
  if (curl_easy_getinfo(pEasy, eInfo, &nMicroseconds) != CURLE_OK || nMicroseconds <= 0) return -1;
  return static_cast<double>(nMicroseconds) / 1000.0;
}

std::int64_t infoNumber(CURL* pEasy, CURLINFO eInfo) {
  curl_off_t nValue = -1;
  if (curl_easy_getinfo(pEasy, eInfo, &nValue) != CURLE_OK) return -1;
  return nValue;
}

bool isHeadTooLarge(const std::string& cProblem) {
  return cProblem.starts_with("the answer's header is larger than");
}

// The fault of a failed transfer, from libcurl's code, the rule that stopped
// it and what had arrived by then.
StackFault curlFault(int nCode, const std::string& cProblem, const StackOutcome& outcome,
                     bool lLimited) {
  const TransportPolicy policy = transportPolicy();
  if (cProblem == TransportPolicy::sizeCapProblem(policy.nMaxReplyBytes))
    return StackFault::PastCap;
  if (isHeadTooLarge(cProblem)) return StackFault::HeadTooLarge;
  switch (nCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return StackFault::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return StackFault::Tls;
    case CURLE_PARTIAL_FILE:
      return StackFault::CutShort;
    case CURLE_GOT_NOTHING:
      return StackFault::ClosedWithoutAnswer;
    case CURLE_BAD_CONTENT_ENCODING:
      return StackFault::CodingRefused;
    case CURLE_OUT_OF_MEMORY:
      // libcurl's own bound on a header line ends the transfer so.
      return outcome.nBytes == 0 ? StackFault::HeadTooLarge : StackFault::Other;
    case CURLE_OPERATION_TIMEDOUT:
      if (lLimited) return StackFault::RunBound;
      [[fallthrough]];
    case CURLE_ABORTED_BY_CALLBACK:
      if (nCode == CURLE_ABORTED_BY_CALLBACK && !cProblem.starts_with("Request timed out"))
        return StackFault::Other;
      return outcome.nStatus > 0 ? StackFault::Stalled : StackFault::NothingArrived;
    case CURLE_WRITE_ERROR:
      // The header rule refused a coding; the others are told apart above.
      return cProblem.empty() ? StackFault::Other : StackFault::CodingRefused;
    case CURLE_RECV_ERROR:
      return outcome.nStatus > 0 ? StackFault::CutShort : StackFault::ClosedWithoutAnswer;
    default:
      return StackFault::Other;
  }
}

StackFault objectFault(const HttpExchangeResult& answer) {
  const HttpExchangeFacts& facts = answer.facts;
  const std::string& cText = answer.cFailureText;
  const TransportPolicy policy = transportPolicy();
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
      if (cText.ends_with("the time allowed for it ended")) return StackFault::RunBound;
      return facts.nReceivedBytes > 0 ? StackFault::Stalled : StackFault::NothingArrived;
    case HttpExchangeFailure::Transfer:
      break;
  }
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
  if (nLimit) curl_easy_setopt(pEasy, CURLOPT_TIMEOUT_MS, static_cast<long>(nLimit->count()));
  const int nCode = HCURL.perform();
  outcome.nDnsMs = phaseMs(pEasy, CURLINFO_NAMELOOKUP_TIME_T);
  outcome.nConnectMs = phaseMs(pEasy, CURLINFO_CONNECT_TIME_T);
  outcome.nTlsMs = phaseMs(pEasy, CURLINFO_APPCONNECT_TIME_T);
  outcome.nFirstByteMs = phaseMs(pEasy, CURLINFO_STARTTRANSFER_TIME_T);
  outcome.nTotalMs = std::max(0.0, phaseMs(pEasy, CURLINFO_TOTAL_TIME_T));
  long nStatus = 0;
  curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &nStatus);
  outcome.nStatus = static_cast<int>(nStatus);
  outcome.nAnnouncedBytes = infoNumber(pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
  const std::string cProblem = HCURL.policyProblem();
  outcome.lHeadReceived = nStatus > 0;
  if (nCode != CURLE_OK) {
    outcome.nBytes = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, infoNumber(pEasy, CURLINFO_SIZE_DOWNLOAD_T)));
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
  char* pType = nullptr;
  if (curl_easy_getinfo(pEasy, CURLINFO_CONTENT_TYPE, &pType) == CURLE_OK && pType)
    outcome.cContentType = pType;
  outcome.cLocation = headerValue(pEasy, "Location");
  outcome.cChallenge = headerValue(pEasy, "WWW-Authenticate");
  outcome.cDate = headerValue(pEasy, "Date");
  TextBuffer download = HCURL.handOverDownload();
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
  const auto tStart = std::chrono::steady_clock::now();
  HttpExchangeResult answer = exchangeHttp(exchange);
  outcome.nTotalMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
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
