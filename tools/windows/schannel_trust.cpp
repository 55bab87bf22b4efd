#include "tools/windows/schannel_trust.h"

#include <cstdlib>

namespace ws {

namespace {

const char* certFile() {
  const char* cFile = std::getenv("SSL_CERT_FILE");
  return cFile && *cFile ? cFile : nullptr;
}

}  // namespace

void applyProgramTrust(CURL* pEasy) {
  curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* cFile = certFile()) curl_easy_setopt(pEasy, CURLOPT_CAINFO, cFile);
}

std::string programTrustText() {
  return certFile() ? "the authorities of SSL_CERT_FILE" : "the system's certificate store";
}

}  // namespace ws
