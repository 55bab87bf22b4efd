#include "net/curl_policy.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <string_view>

#include "net/transfer_progress.h"
#include "net/transport_policy.h"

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
  if (self.nHeadBytes > TransportPolicy::kMaxHeadBytes) {
    self.refuse("the answer's header is larger than " +
                std::to_string(TransportPolicy::kMaxHeadBytes) + " bytes");
    return 0;
  }
  const std::string_view cLine(pData, nLine);
  const auto nColon = cLine.find(':');
  if (nColon == std::string_view::npos) return nLine;
  if (const auto cRefused =
          TransportPolicy::refusedCoding(cLine.substr(0, nColon), cLine.substr(nColon + 1))) {
    self.refuse(*cRefused);
    return 0;
  }
  return nLine;
}

int CurlTransferRules::onProgress(void* pUser, curl_off_t, curl_off_t nDownNow, curl_off_t,
                                  curl_off_t) {
  CurlTransferRules& self = *static_cast<CurlTransferRules*>(pUser);
  self.nBodyBytes = static_cast<std::uint64_t>(std::max<curl_off_t>(nDownNow, 0));
  self.watch.progress(self.nHeadBytes + self.nBodyBytes);
  reportTransferProgress(self.nHeadBytes + self.nBodyBytes);
  if (!self.watch.stalled()) return 0;
  self.refuse("Request timed out: fewer than " + std::to_string(self.rules.nFloorBytes) +
              " bytes of the answer in " + secondsText(self.watch.window()));
  return 1;
}

CURLcode CurlTransferRules::onTlsContext(CURL*, void* pSslContext, void*) {
  SSL_CTX_clear_options(static_cast<SSL_CTX*>(pSslContext), SSL_OP_IGNORE_UNEXPECTED_EOF);
  return CURLE_OK;
}

}  // namespace ws
