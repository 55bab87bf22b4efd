/*
 * Holds a running transfer to its policy through static callbacks that find their object in the
 * user pointer, so that object must outlive the transfer. The header and progress callbacks share
 * one byte total, which feeds the stall watch, and stop the transfer through their return value
 * after refuse has stored the reason. The TLS callbacks only set flags, which
 * cutWithoutCloseNotice weighs against the last head's status and framing once libcurl is done.
 */
#include "net/curl_policy.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <string_view>

#include "net/transfer_progress.h"
#include "net/transport_policy.h"
#include "values/ascii_case.h"

namespace ws {

CurlTransferRules::CurlTransferRules(const TransportPolicy& policy)
    : rules(policy), watch(policy.nStallWindow, policy.nFloorBytes) {}

void CurlTransferRules::refuse(std::string cWhy) {
  if (cProblem.empty()) cProblem = std::move(cWhy);
}

std::size_t CurlTransferRules::onHeader(char* pData, std::size_t nSize, std::size_t nCount,
                                        void* pUser) {
  CurlTransferRules& self = *static_cast<CurlTransferRules*>(pUser);
  const std::size_t nLine = nSize * nCount;
  self.nHeadBytes += nLine;
  self.watch.progress(self.nHeadBytes + self.nBodyBytes);
  // The count runs over all heads of the transfer, interim ones included, since startHead does not
  // reset it.
  if (self.nHeadBytes > TransportPolicy::kMaxHeadBytes) {
    self.refuse("the answer's header is larger than " +
                std::to_string(TransportPolicy::kMaxHeadBytes) + " bytes");
    return 0;
  }
  const std::string_view cLine(pData, nLine);
  // Tested before the colon search, because a reason phrase may itself hold a colon.
  if (cLine.starts_with("HTTP/")) {
    self.startHead(cLine);
    return nLine;
  }
  const auto nColon = cLine.find(':');
  if (nColon == std::string_view::npos) return nLine;
  const std::string_view cName = cLine.substr(0, nColon);
  const std::string_view cValue = cLine.substr(nColon + 1);
  if (const auto cRefused = TransportPolicy::refusedCoding(cName, cValue)) {
    self.refuse(*cRefused);
    return 0;
  }
  // Any other transfer coding was refused above, so one named means chunks.
  if (equalIgnoringAsciiCase(cName, "content-length") ||
      equalIgnoringAsciiCase(cName, "transfer-encoding"))
    self.lFramed = true;
  return nLine;
}

void CurlTransferRules::startHead(std::string_view cStatusLine) {
  nStatus = 0;
  lFramed = false;
  const auto nSpace = cStatusLine.find(' ');
  if (nSpace == std::string_view::npos) return;
  // For "HTTP/1.1 204 No Content" the three characters build 2, 20, 204. A character that is no
  // digit ends the loop with what was read so far.
  for (const char cDigit : cStatusLine.substr(nSpace + 1, 3)) {
    if (cDigit < '0' || cDigit > '9') return;
    nStatus = nStatus * 10 + (cDigit - '0');
  }
}

// A 200 over TLS with neither a length nor chunks gives true when no close notice came.
bool CurlTransferRules::cutWithoutCloseNotice() const {
  // A status left at 0 by an unreadable status line counts as having no body.
  const bool lNoBody = nStatus < 200 || nStatus == 204 || nStatus == 304;
  // Plain HTTP has no goodbye of its own: its end is the end.
  return lTls && !lNoBody && !lFramed && !lCloseNotice;
}

int CurlTransferRules::onProgress(void* pUser, curl_off_t, curl_off_t nDownNow, curl_off_t,
                                  curl_off_t) {
  CurlTransferRules& self = *static_cast<CurlTransferRules*>(pUser);
  // libcurl reports a running total, so it is assigned, not added. A negative count would turn
  // huge as an unsigned number, hence the floor of 0.
  self.nBodyBytes = static_cast<std::uint64_t>(std::max<curl_off_t>(nDownNow, 0));
  self.watch.progress(self.nHeadBytes + self.nBodyBytes);
  reportTransferProgress(self.nHeadBytes + self.nBodyBytes);
  if (!self.watch.stalled()) return 0;
  self.refuse("Request timed out: fewer than " + std::to_string(self.rules.nFloorBytes) +
              " bytes of the answer in " + secondsText(self.watch.window()));
  return 1;
}

CURLcode CurlTransferRules::onTlsContext(CURL*, void* pSslContext, void* pUser) {
  if (pUser) static_cast<CurlTransferRules*>(pUser)->lTls = true;
  SSL_CTX* pContext = static_cast<SSL_CTX*>(pSslContext);
  SSL_CTX_set_msg_callback(pContext, &CurlTransferRules::onTlsMessage);
  SSL_CTX_set_msg_callback_arg(pContext, pUser);
  return CURLE_OK;
}

void CurlTransferRules::onTlsMessage(int nWrite, int, int nContentType, const void* pBytes,
                                     std::size_t nLength, SSL*, void* pUser) {
  // Messages this side sends are passed over: only the peer's notice shows that the answer ended
  // on purpose.
  if (nWrite || nContentType != SSL3_RT_ALERT || nLength < 2 || !pUser) return;
  // An alert is two bytes: its level, then its description.
  if (static_cast<const unsigned char*>(pBytes)[1] == SSL_AD_CLOSE_NOTIFY)
    static_cast<CurlTransferRules*>(pUser)->lCloseNotice = true;
}

}  // namespace ws
