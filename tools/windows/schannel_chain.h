#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

#include "tools/diagnosis_tls.h"

namespace ws {

// The chain a handshake of libcurl for Windows saw, read from libcurl's
// certificate information (CURLOPT_CERTINFO): the server's certificate
// first, and the DNS names and IPv4 addresses that certificate is for.
struct SeenChain {
  std::vector<CertificateFacts> aChain;
  std::vector<std::string> aNames;
  bool lNamesRead = false;  // the server's certificate could be decoded
};
SeenChain seenChain(CURL* pEasy);

// Whether a certificate for these names serves cHost: a name equal to it,
// letter case aside, or a wildcard standing for its first label.
bool namesServe(const std::vector<std::string>& aNames, const std::string& cHost);

}  // namespace ws
