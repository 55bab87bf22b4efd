#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/stall_watch.h"
#include "net/transport_policy.h"

namespace ws {

// What libcurl's callbacks need to hold one transfer to the transport policy:
// the stall watch, the header bytes and content coding of the answer, and why
// the transfer was stopped, when it was.
class CurlTransferRules {
 public:
  explicit CurlTransferRules(const TransportPolicy& policy);

  // The header callback (CURLOPT_HEADERFUNCTION): counts and checks a line.
  static std::size_t onHeader(char* pData, std::size_t nSize, std::size_t nCount, void* pUser);
  // The progress callback (CURLOPT_XFERINFOFUNCTION): the stall rule.
  static int onProgress(void* pUser, curl_off_t nDownTotal, curl_off_t nDownNow,
                        curl_off_t nUpTotal, curl_off_t nUpNow);
  // The TLS context callback: an end of the connection without TLS's close
  // notice is an error, so a close-delimited answer cut short fails.
  static CURLcode onTlsContext(CURL* pCurl, void* pSslContext, void* pUser);

  const TransportPolicy& policy() const { return rules; }
  // Why the transfer was stopped; empty when it was not. The first reason stays.
  const std::string& problem() const { return cProblem; }
  void refuse(std::string cWhy);

 private:
  TransportPolicy rules;
  StallWatch watch;
  std::uint64_t nHeadBytes = 0;
  std::uint64_t nBodyBytes = 0;
  std::string cProblem;
};

}  // namespace ws
