/*
 * Performs a TLS handshake on an already connected socket and describes what the server presented.
 * inspectTls makes the socket non-blocking, loads the policy's certificates into a fresh context
 * and lets handshakeWithin drive the handshake against one deadline. A failure shows as a
 * non-empty cError and ends the work early; otherwise the chain, names, host match and
 * verification result are copied into TlsFacts. The steps share OpenSSL's per-thread error queue,
 * so the order in which they read and empty it matters.
 */
#include "tools/diagnosis_tls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace ws {

namespace {

template <auto fnFree>
struct Freer {
  template <class T>
  void operator()(T* p) const {
    fnFree(p);
  }
};
using SslCtxPtr = std::unique_ptr<SSL_CTX, Freer<SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, Freer<SSL_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO_free>>;
using X509Ptr = std::unique_ptr<X509, Freer<X509_free>>;

// The policy's PEM text as a certificate store, the same certificates both
// stacks are given.
X509_STORE* trustStore(const TransportPolicy& policy) {
  // Returned as a raw pointer because SSL_CTX_set_cert_store takes ownership of it. Without a PEM
  // text the store stays empty, so no chain can be verified against it.
  X509_STORE* pStore = X509_STORE_new();
  if (!policy.cTrustPem) return pStore;
  const std::string& cPem = *policy.cTrustPem;
  BioPtr bio(BIO_new_mem_buf(cPem.data(), static_cast<int>(cPem.size())));
  while (X509* pCert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(pStore, pCert);
    X509_free(pCert);
  }
  // The read that ends the loop leaves an error queued, even at the plain end of the text; left
  // there, it could make SSL_get_error misjudge the handshake.
  ERR_clear_error();
  return pStore;
}

std::string nameText(const X509_NAME* pName) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  X509_NAME_print_ex(bio.get(), pName, 0, XN_FLAG_RFC2253);
  char* pData = nullptr;
  // The pointer leads into the BIO's own memory and has no closing zero, so the text is copied by
  // length before the BIO goes.
  const long nLength = BIO_get_mem_data(bio.get(), &pData);
  return std::string(pData, static_cast<std::size_t>(nLength));
}

std::string dayText(const ASN1_TIME* pTime) {
  std::tm when{};
  if (ASN1_TIME_to_tm(pTime, &when) != 1) return "?";
  char aText[40];
  std::snprintf(aText, sizeof aText, "%04d-%02d-%02d", when.tm_year + 1900, when.tm_mon + 1,
                when.tm_mday);
  return aText;
}

CertificateFacts factsOf(X509* pCert) {
  CertificateFacts facts;
  facts.cSubject = nameText(X509_get_subject_name(pCert));
  facts.cIssuer = nameText(X509_get_issuer_name(pCert));
  facts.cNotBefore = dayText(X509_get0_notBefore(pCert));
  facts.cNotAfter = dayText(X509_get0_notAfter(pCert));
  int nDays = 0;
  int nSeconds = 0;
  // Both parts carry the same sign and the days are cut towards zero, so a started day past expiry
  // counts in full: 6 hours past is 0 days and -21600 s, giving -1; 30 hours past is -1 day and
  // -21600 s, giving -2.
  if (ASN1_TIME_diff(&nDays, &nSeconds, nullptr, X509_get0_notAfter(pCert)) == 1)
    facts.nDaysLeft = nDays - (nDays <= 0 && nSeconds < 0 ? 1 : 0);
  // Certificate times are UTC, hence timegm; mktime would shift them by the local zone.
  if (std::tm when{}; ASN1_TIME_to_tm(X509_get0_notAfter(pCert), &when) == 1)
    facts.nNotAfterEpoch = timegm(&when);
  return facts;
}

std::vector<std::string> alternativeNames(X509* pCert) {
  std::vector<std::string> aNames;
  auto* pNames =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(pCert, NID_subject_alt_name, nullptr, nullptr));
  if (!pNames) return aNames;
  for (int n = 0; n < sk_GENERAL_NAME_num(pNames); ++n) {
    const GENERAL_NAME* pName = sk_GENERAL_NAME_value(pNames, n);
    if (pName->type == GEN_DNS) {
      const ASN1_IA5STRING* pText = pName->d.dNSName;
      aNames.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(pText)),
                          static_cast<std::size_t>(ASN1_STRING_length(pText)));
    } else if (pName->type == GEN_IPADD && ASN1_STRING_length(pName->d.iPAddress) == 4) {
      const unsigned char* p = ASN1_STRING_get0_data(pName->d.iPAddress);
      aNames.push_back(std::to_string(p[0]) + "." + std::to_string(p[1]) + "." +
                       std::to_string(p[2]) + "." + std::to_string(p[3]));
    }
  }
  GENERAL_NAMES_free(pNames);
  return aNames;
}

bool isAddressLiteral(const std::string& cHost) {
  unsigned char aBytes[16];
  return inet_pton(AF_INET, cHost.c_str(), aBytes) == 1 ||
         inet_pton(AF_INET6, cHost.c_str(), aBytes) == 1;
}

// Gives the oldest queued error and drops the rest, so answeredWithoutTls has to look first. The
// result is never empty, which inspectTls relies on to see a failure.
std::string lastSslError() {
  const unsigned long nError = ERR_get_error();
  ERR_clear_error();
  if (nError == 0) return "the connection ended during the handshake";
  char aText[256];
  ERR_error_string_n(nError, aText, sizeof aText);
  return aText;
}

// Whether the error OpenSSL is about to report says that the bytes the
// server sent are no TLS records at all.
bool answeredWithoutTls() {
  const unsigned long nError = ERR_peek_error();
  // Reason codes are numbered per library, so the library is checked before the reason.
  if (ERR_GET_LIB(nError) != ERR_LIB_SSL) return false;
  switch (ERR_GET_REASON(nError)) {
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_UNKNOWN_PROTOCOL:
    case SSL_R_RECORD_LENGTH_MISMATCH:
    case SSL_R_UNEXPECTED_RECORD:
    case SSL_R_HTTP_REQUEST:
    case SSL_R_HTTPS_PROXY_REQUEST:
      return true;
    default:
      return false;
  }
}

// The handshake must end by the deadline however slowly the server sends,
// as the stall rule bounds the stacks' handshakes. Leaves in facts why it
// failed, when it did.
void handshakeWithin(SSL* pSsl, int fdSocket, std::chrono::milliseconds nLimit, TlsFacts& facts) {
  const auto tDeadline = std::chrono::steady_clock::now() + nLimit;
  for (;;) {
    const int nResult = SSL_connect(pSsl);
    if (nResult == 1) return;
    const int nWant = SSL_get_error(pSsl, nResult);
    if (nWant != SSL_ERROR_WANT_READ && nWant != SSL_ERROR_WANT_WRITE) {
      facts.lNotTls = answeredWithoutTls();
      facts.cError = lastSslError();
      return;
    }
    // The time left is computed anew each round, so a server sending byte by byte cannot stretch
    // the limit: with 30 s allowed and 12 s gone, poll waits 18 s at most.
    const auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
        tDeadline - std::chrono::steady_clock::now());
    pollfd wait{fdSocket, static_cast<short>(nWant == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    if (nLeft.count() <= 0 || poll(&wait, 1, static_cast<int>(nLeft.count())) <= 0) {
      facts.lTimedOut = true;
      facts.cError = "no TLS answer within " + secondsText(nLimit);
      return;
    }
  }
}

}  // namespace

TlsFacts inspectTls(int fdSocket, const std::string& cHost, const TransportPolicy& policy) {
  TlsFacts facts;
  fcntl(fdSocket, F_SETFL, fcntl(fdSocket, F_GETFL, 0) | O_NONBLOCK);

  SslCtxPtr context(SSL_CTX_new(TLS_client_method()));
  // The handshake goes on whatever the chain, which is judged afterwards, so
  // that a refused certificate can be described; nothing is sent over it.
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_cert_store(context.get(), trustStore(policy));
  SslPtr ssl(SSL_new(context.get()));
  // The SSL does not own a descriptor set this way, so the socket is closed by hand on both ways
  // out.
  SSL_set_fd(ssl.get(), fdSocket);
  // Server name indication carries host names, not addresses; a literal is instead matched below
  // against the certificate's IP entries.
  const bool lLiteral = isAddressLiteral(cHost);
  if (!lLiteral) SSL_set_tlsext_host_name(ssl.get(), cHost.c_str());

  handshakeWithin(ssl.get(), fdSocket, policy.nStallWindow, facts);
  if (!facts.cError.empty()) {
    ::close(fdSocket);
    return facts;
  }
  facts.lHandshake = true;
  facts.cProtocol = SSL_get_version(ssl.get());
  facts.cCipher = SSL_get_cipher_name(ssl.get());
  if (STACK_OF(X509)* pChain = SSL_get_peer_cert_chain(ssl.get()))
    for (int n = 0; n < sk_X509_num(pChain); ++n)
      facts.aChain.push_back(factsOf(sk_X509_value(pChain, n)));
  // This call gives a reference that must be released, while the chain above is borrowed from the
  // SSL.
  if (X509Ptr leaf{SSL_get1_peer_certificate(ssl.get())}) {
    facts.aNames = alternativeNames(leaf.get());
    facts.lHostMatches =
        lLiteral ? X509_check_ip_asc(leaf.get(), cHost.c_str(), 0) == 1
                 : X509_check_host(leaf.get(), cHost.c_str(), cHost.size(), 0, nullptr) == 1;
  }
  // Verification ran during the handshake despite SSL_VERIFY_NONE, which only keeps a bad result
  // from ending it. It was given no host, so the name check stays separate in lHostMatches.
  const long nVerified = SSL_get_verify_result(ssl.get());
  facts.cVerifyText = X509_verify_cert_error_string(nVerified);
  switch (nVerified) {
    case X509_V_OK:
      facts.eTrust = TrustFault::None;
      break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
      facts.eTrust = TrustFault::Expired;
      break;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
      facts.eTrust = TrustFault::SelfSigned;
      break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
      facts.eTrust = TrustFault::UnknownIssuer;
      break;
    default:
      facts.eTrust = TrustFault::Other;
  }
  SSL_shutdown(ssl.get());
  ERR_clear_error();
  ::close(fdSocket);
  return facts;
}

std::string trustDescription() {
  return "the program's trust (system bundle" +
         std::string(std::getenv("SSL_CERT_FILE") ? " plus SSL_CERT_FILE" : "") + ")";
}

}  // namespace ws
