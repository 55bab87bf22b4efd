#pragma once

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  // The TLS context callback (CURLOPT_SSL_CTX_FUNCTION, pUser the rules):
  // watches the alerts the peer sends for its close notice. libcurl 7.88's
  // OpenSSL backend takes an end of the stream without that notice for a
  // clean end, whatever the context's options say, so the rules tell the
  // difference themselves.
  static CURLcode onTlsContext(CURL* pCurl, void* pSslContext, void* pUser);

  // After a transfer libcurl completed: true when the body was framed by the
  // end of a TLS connection and that end came without the close notice,
  // so the answer may be cut short.
  bool cutWithoutCloseNotice() const;

  const TransportPolicy& policy() const { return rules; }
  // Why the transfer was stopped; empty when it was not. The first reason stays.
  const std::string& problem() const { return cProblem; }
  void refuse(std::string cWhy);

 private:
  static void onTlsMessage(int nWrite, int nVersion, int nContentType, const void* pBytes,
                           std::size_t nLength, SSL* pSsl, void* pUser);
  void startHead(std::string_view cStatusLine);

  TransportPolicy rules;
  StallWatch watch;
  std::uint64_t nHeadBytes = 0;
  std::uint64_t nBodyBytes = 0;
  std::string cProblem;
  // The answer under way: its status and whether its head gave the body a
  // length or chunks (an interim answer's head is replaced by the next one).
  int nStatus = 0;
  bool lFramed = false;
  bool lTls = false;  // the connection to the server spoke TLS
  bool lCloseNotice = false;
};

}  // namespace ws
