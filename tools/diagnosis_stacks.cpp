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

}  // namespace

StackOutcome sendOverCurl(const ServiceRequest& request,
                          std::optional<std::chrono::milliseconds> nLimit) {
  StackOutcome outcome;
  outcome.cStack = "curl";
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
  if (nCode != CURLE_OK) {
    outcome.cError = curl_easy_strerror(static_cast<CURLcode>(nCode));
    if (const std::string cWhy = HCURL.policyProblem(); !cWhy.empty())
      outcome.cError += ": " + cWhy;
    HCURL.cleanUp();
    return outcome;
  }
  outcome.lAnswered = true;
  long nStatus = 0;
  curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &nStatus);
  outcome.nStatus = static_cast<int>(nStatus);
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
  if (answer.eFailure != HttpExchangeFailure::None) {
    outcome.cError = answer.cFailureText;
    return outcome;
  }
  outcome.lAnswered = true;
  outcome.nStatus = answer.nStatus;
  outcome.cContentType = answer.cContentType;
  takeBody(outcome, std::move(answer.uBody));
  return outcome;
}

}  // namespace ws
