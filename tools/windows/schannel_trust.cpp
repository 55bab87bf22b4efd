#include "tools/windows/schannel_trust.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace ws {

namespace {

const char* certFile() {
  const char* cFile = std::getenv("SSL_CERT_FILE");
  return cFile && *cFile ? cFile : nullptr;
}

// The system's trusted roots in PEM, in the store's order.
std::string systemRootsPem() {
  std::string cPem;
  HCERTSTORE hStore = CertOpenSystemStoreW(0, L"ROOT");
  if (!hStore) return cPem;
  for (PCCERT_CONTEXT pCert = CertEnumCertificatesInStore(hStore, nullptr); pCert;
       pCert = CertEnumCertificatesInStore(hStore, pCert)) {
    DWORD nLength = 0;
    if (!CryptBinaryToStringA(pCert->pbCertEncoded, pCert->cbCertEncoded, CRYPT_STRING_BASE64HEADER,
                              nullptr, &nLength))
      continue;
    std::string cOne(nLength, '\0');
    if (CryptBinaryToStringA(pCert->pbCertEncoded, pCert->cbCertEncoded, CRYPT_STRING_BASE64HEADER,
                             cOne.data(), &nLength))
      cPem.append(cOne.c_str());
  }
  CertCloseStore(hStore, 0);
  return cPem;
}

// The roots are read once; the extra file each time, as its name may change.
std::string trustPem() {
  static std::once_flag once;
  static std::string cRoots;
  std::call_once(once, [] { cRoots = systemRootsPem(); });
  std::string cPem = cRoots;
  if (const char* cFile = certFile()) {
    std::ifstream file(cFile, std::ios::binary);
    cPem += "\n";
    cPem.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return cPem;
}

}  // namespace

void applyProgramTrust(CURL* pEasy) {
  curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Handed over as authorities, Schannel's chain is checked by libcurl
  // against them with the system's chain engine, dates and host name
  // included, whatever Schannel itself checks.
  const std::string cPem = trustPem();
  curl_blob blob{const_cast<char*>(cPem.data()), cPem.size(), CURL_BLOB_COPY};
  curl_easy_setopt(pEasy, CURLOPT_CAINFO_BLOB, &blob);
}

std::string programTrustText() {
  return certFile() ? "the system's certificate store plus SSL_CERT_FILE"
                    : "the system's certificate store";
}

}  // namespace ws
