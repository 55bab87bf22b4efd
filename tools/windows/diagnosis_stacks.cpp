#include "tools/diagnosis_stacks.h"

// libcurl's header brings winsock2.h, which must come before windows.h.
// clang-format off
#include <curl/curl.h>
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "automation/windows/late_bound_object.h"
#include "net/curl_fixed_rules.h"
#include "net/transport_policy.h"
#include "tools/curl_facts.h"
#include "tools/windows/schannel_trust.h"

// The two stacks of the Windows build: libcurl for Windows (Schannel), set up
// as the libcurl query sets it up, and the system's request object, driven
// by late binding as the automation query drives it.

namespace ws {

namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// SHA-256 of the body by the system's cryptography, in lower-case hex.
std::string sha256Hex(std::string_view cBytes) {
  BCRYPT_ALG_HANDLE hAlgorithm = nullptr;
  if (!BCRYPT_SUCCESS(
          BCryptOpenAlgorithmProvider(&hAlgorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
    return {};
  unsigned char aDigest[32] = {};
  BCRYPT_HASH_HANDLE hHash = nullptr;
  bool lDone = BCRYPT_SUCCESS(BCryptCreateHash(hAlgorithm, &hHash, nullptr, 0, nullptr, 0, 0));
  // BCryptHashData takes at most a ULONG at a time.
  for (std::size_t n = 0; lDone && n < cBytes.size(); n += 0x40000000) {
    const ULONG nPart = static_cast<ULONG>(std::min<std::size_t>(cBytes.size() - n, 0x40000000));
    lDone = BCRYPT_SUCCESS(BCryptHashData(
        hHash, reinterpret_cast<PUCHAR>(const_cast<char*>(cBytes.data() + n)), nPart, 0));
  }
  lDone = lDone && BCRYPT_SUCCESS(BCryptFinishHash(hHash, aDigest, sizeof aDigest, 0));
  if (hHash) BCryptDestroyHash(hHash);
  BCryptCloseAlgorithmProvider(hAlgorithm, 0);
  if (!lDone) return {};
  std::string cHex;
  for (const unsigned char nByte : aDigest) {
    char aPair[3];
    std::snprintf(aPair, sizeof aPair, "%02x", nByte);
    cHex += aPair;
  }
  return cHex;
}

// The hash is of the body the program reads, after a byte-order mark.
void takeBody(StackOutcome& outcome, std::string cBody) {
  outcome.lByteOrderMark = std::string_view(cBody).starts_with(kByteOrderMark);
  if (outcome.lByteOrderMark) cBody.erase(0, kByteOrderMark.size());
  outcome.nBytes = cBody.size();
  outcome.cSha256 = sha256Hex(cBody);
  outcome.uBody = Value::string(cBody);
}

// The body as it comes, up to the reply size cap.
struct Download {
  std::string cBytes;
  std::uint64_t nCap = 0;
  bool lPastCap = false;
};

std::size_t appendChunk(char* pData, std::size_t nSize, std::size_t nCount, void* pUser) {
  auto* pDownload = static_cast<Download*>(pUser);
  const std::size_t nChunk = nSize * nCount;
  if (pDownload->cBytes.size() + nChunk > pDownload->nCap) {
    pDownload->lPastCap = true;
    return 0;
  }
  pDownload->cBytes.append(pData, nChunk);
  return nChunk;
}

// The transport policy as libcurl's own options hold it: the proxy route,
// the stall rule (libcurl's low-speed limit), the cap, identity coding, no
// redirect, HTTP/1.1 on a connection of its own.
bool followPolicy(CURL* pEasy, const std::string& cUrl, const TransportPolicy& policy,
                  std::string& cProblem) {
  const ProxyRoute route = policy.routeForUrl(cUrl);
  if (route.eKind == ProxyRoute::Kind::Unusable) {
    cProblem = "Proxy failed: " + route.cProblem;
    return false;
  }
  curl_easy_setopt(pEasy, CURLOPT_NOPROXY, "");
  curl_easy_setopt(pEasy, CURLOPT_PROXY, route.cUrl.c_str());
  curl_easy_setopt(pEasy, CURLOPT_HTTPPROXYTUNNEL, 1L);
  const long nWindowSeconds =
      std::max<long>(1, static_cast<long>(policy.nStallWindow.count() / 1000));
  curl_easy_setopt(pEasy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(policy.nStallWindow.count()));
  curl_easy_setopt(pEasy, CURLOPT_LOW_SPEED_TIME, nWindowSeconds);
  curl_easy_setopt(pEasy, CURLOPT_LOW_SPEED_LIMIT,
                   std::max<long>(1, static_cast<long>(policy.nFloorBytes) / nWindowSeconds));
  curl_easy_setopt(pEasy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(std::min<std::uint64_t>(
                       policy.nMaxReplyBytes, std::numeric_limits<curl_off_t>::max())));
  applyFixedCurlRules(pEasy);
  return true;
}

}  // namespace

StackOutcome sendOverCurl(const ServiceRequest& request,
                          std::optional<std::chrono::milliseconds> nLimit) {
  StackOutcome outcome;
  outcome.cStack = "curl";
  const TransportPolicy policy = transportPolicy();
  outcome.nWindowMs = static_cast<double>(policy.nStallWindow.count());
  EasyHandle pHandle(curl_easy_init(), &curl_easy_cleanup);
  if (!pHandle) {
    outcome.cError = "libcurl could not make a handle";
    return outcome;
  }
  CURL* pEasy = pHandle.get();
  Download download{{}, policy.nMaxReplyBytes, false};
  curl_slist* pHeaders = nullptr;
  for (const std::string& cLine : curlHeaderLines(request))
    pHeaders = curl_slist_append(pHeaders, cLine.c_str());
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(pHeaders,
                                                                            &curl_slist_free_all);
  char aError[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(pEasy, CURLOPT_URL, request.CENDPOINT.c_str());
  curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &appendChunk);
  curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, &download);
  curl_easy_setopt(pEasy, CURLOPT_ERRORBUFFER, aError);
  applyProgramTrust(pEasy);
  std::string cProblem;
  if (!followPolicy(pEasy, request.CENDPOINT, policy, cProblem)) {
    outcome.cError = cProblem;
    outcome.eFault = StackFault::Connect;
    return outcome;
  }
  curl_easy_setopt(pEasy, CURLOPT_COPYPOSTFIELDS, request.ENVIAR.c_str());
  curl_easy_setopt(pEasy, CURLOPT_CUSTOMREQUEST, "POST");
  curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, pHeaders);
  if (nLimit) curl_easy_setopt(pEasy, CURLOPT_TIMEOUT_MS, static_cast<long>(nLimit->count()));
  const CURLcode eCode = curl_easy_perform(pEasy);
  readCurlArrival(pEasy, outcome);
  if (eCode != CURLE_OK) {
    outcome.nBytes = download.cBytes.size();
    // The cap is libcurl's own check here (an announced length past it) or
    // the write callback's; either way the policy's words say it.
    const std::string cProblem = download.lPastCap || eCode == CURLE_FILESIZE_EXCEEDED
                                     ? TransportPolicy::sizeCapProblem(policy.nMaxReplyBytes)
                                     : std::string();
    outcome.cError = std::string(curl_easy_strerror(eCode)) + (aError[0] ? ": " : "") + aError;
    if (!cProblem.empty()) outcome.cError += ": " + cProblem;
    outcome.eFault = curlFault(eCode, cProblem, outcome, nLimit.has_value());
    return outcome;
  }
  outcome.lAnswered = true;
  readCurlAnswerHeaders(pEasy, outcome);
  takeBody(outcome, std::move(download.cBytes));
  return outcome;
}

namespace {

// The system's object follows redirects and cannot be told not to. Before it
// is given the credentials, libcurl asks the endpoint without them (no
// Authorization, no body); an answer that is a redirect keeps the object
// from sending. The status of that answer, 0 when none came.
int statusWithoutCredentials(const std::string& cUrl) {
  EasyHandle pHandle(curl_easy_init(), &curl_easy_cleanup);
  if (!pHandle) return 0;
  CURL* pEasy = pHandle.get();
  Download download{{}, TransportPolicy::kFloorBytes * 64, false};
  std::string cProblem;
  curl_easy_setopt(pEasy, CURLOPT_URL, cUrl.c_str());
  curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &appendChunk);
  curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, &download);
  applyProgramTrust(pEasy);
  if (!followPolicy(pEasy, cUrl, transportPolicy(), cProblem)) return 0;
  curl_easy_setopt(pEasy, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(pEasy, CURLOPT_CUSTOMREQUEST, "POST");
  curl_easy_perform(pEasy);
  long nStatus = 0;
  curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &nStatus);
  return static_cast<int>(nStatus);
}

// The failed send's exception code, as the object's network layer gives it.
StackFault objectFault(long nCode) {
  switch (static_cast<unsigned long>(nCode)) {
    case 0x800C0004:  // INET_E_CANNOT_CONNECT
    case 0x800C0005:  // INET_E_RESOURCE_NOT_FOUND
    case 0x800C0002:  // INET_E_INVALID_URL
      return StackFault::Connect;
    case 0x800C0019:  // INET_E_INVALID_CERTIFICATE
    case 0x800C000E:  // INET_E_SECURITY_PROBLEM
      return StackFault::Tls;
    case 0x800C000B:  // INET_E_CONNECTION_TIMEOUT
      return StackFault::NothingArrived;
    default:
      return StackFault::Other;
  }
}

std::string failureText(const LateBoundResult& result) {
  char aCode[16];
  std::snprintf(
      aCode, sizeof aCode, "0x%08lX",
      static_cast<unsigned long>(result.nExceptionCode ? result.nExceptionCode : result.nStatus));
  return std::string(aCode) + (result.cDescription.empty() ? "" : " " + result.cDescription);
}

std::string responseHeader(LateBoundObject& object, const char* cName) {
  const LateBoundResult result = object.call("getResponseHeader", {LateBoundArgument::text(cName)});
  return result.ok() ? result.cResult : std::string();
}

}  // namespace

StackOutcome sendOverRequestObject(const ServiceRequest& request,
                                   std::optional<std::chrono::steady_clock::time_point>) {
  StackOutcome outcome;
  outcome.cStack = "object";
  outcome.nWindowMs = static_cast<double>(transportPolicy().nStallWindow.count());
  const auto tStart = std::chrono::steady_clock::now();
  const auto finish = [&] {
    outcome.nTotalMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart)
            .count();
    return outcome;
  };
  if (const int nStatus = statusWithoutCredentials(request.CENDPOINT);
      nStatus >= 300 && nStatus < 400) {
    outcome.cError = "not sent: the endpoint answers " + std::to_string(nStatus) +
                     " to a request without credentials, and the system's object would follow "
                     "that redirect with them";
    outcome.eFault = StackFault::Other;
    return finish();
  }
  LateBoundResult failure;
  std::unique_ptr<LateBoundObject> pObject = LateBoundObject::create("MSXML2.XMLHTTP", failure);
  if (!pObject) {
    outcome.cError = "the system's request object cannot be made: " + failureText(failure);
    return finish();
  }
  LateBoundResult result = pObject->call(
      "open", {LateBoundArgument::text("POST"), LateBoundArgument::text(request.CENDPOINT),
               LateBoundArgument::logical(false)});
  for (const HeaderField& header : automationHeaders(request))
    if (result.ok())
      result = pObject->call("setRequestHeader", {LateBoundArgument::text(header.cName),
                                                  LateBoundArgument::text(header.cValue)});
  if (result.ok()) result = pObject->call("send", {LateBoundArgument::text(request.ENVIAR)});
  if (!result.ok()) {
    outcome.cError = failureText(result);
    outcome.eFault = objectFault(result.nExceptionCode ? result.nExceptionCode : result.nStatus);
    return finish();
  }
  const LateBoundResult status = pObject->call("status");
  outcome.nStatus = status.ok() ? std::atoi(status.cResult.c_str()) : 0;
  outcome.lHeadReceived = outcome.nStatus > 0;
  const LateBoundResult text = pObject->call("responseText");
  if (!text.ok()) {
    outcome.cError = "responseText: " + failureText(text);
    outcome.eFault = StackFault::Other;
    return finish();
  }
  outcome.lAnswered = true;
  outcome.cContentType = responseHeader(*pObject, "Content-Type");
  outcome.cLocation = responseHeader(*pObject, "Location");
  outcome.cChallenge = responseHeader(*pObject, "WWW-Authenticate");
  outcome.cDate = responseHeader(*pObject, "Date");
  takeBody(outcome, text.cResult);
  return finish();
}

}  // namespace ws
