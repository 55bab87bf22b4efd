#include "tools/diagnosis_tls.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on
#include <curl/curl.h>

#include <memory>

#include "tools/windows/schannel_chain.h"
#include "tools/windows/schannel_trust.h"

// The TLS step over libcurl for Windows (Schannel): a handshake only, with
// the certificates libcurl reads from the chain; a refused chain is
// described from a second handshake that does not verify.

namespace ws {

namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

struct Handshake {
  CURLcode eResult = CURLE_OK;
  std::string cError;
  SeenChain chain;
};

// One handshake on a connection of its own to the address the connect step
// reached, for the endpoint's host name.
Handshake shakeHands(const std::string& cHost, const std::string& cPeer,
                     const TransportPolicy& policy, bool lVerify) {
  Handshake handshake;
  EasyHandle pEasy(curl_easy_init(), &curl_easy_cleanup);
  if (!pEasy) {
    handshake.eResult = CURLE_FAILED_INIT;
    handshake.cError = "libcurl could not make a handle";
    return handshake;
  }
  char aError[CURL_ERROR_SIZE] = {};
  CURL* p = pEasy.get();
  const bool lIpv6 = cHost.find(':') != std::string::npos;
  curl_easy_setopt(p, CURLOPT_URL,
                   ("https://" + (lIpv6 ? "[" + cHost + "]" : cHost) + "/").c_str());
  curl_easy_setopt(p, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(p, CURLOPT_CERTINFO, 1L);
  curl_easy_setopt(p, CURLOPT_ERRORBUFFER, aError);
  curl_easy_setopt(p, CURLOPT_PROXY, "");
  curl_easy_setopt(p, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(policy.nStallWindow.count()));
  applyProgramTrust(p);
  if (!lVerify) {
    curl_easy_setopt(p, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(p, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  curl_slist* pResolve = curl_slist_append(nullptr, cPeer.c_str());
  curl_easy_setopt(p, CURLOPT_CONNECT_TO, pResolve);
  handshake.eResult = curl_easy_perform(p);
  handshake.cError = aError[0] ? aError : curl_easy_strerror(handshake.eResult);
  handshake.chain = seenChain(p);
  curl_slist_free_all(pResolve);
  return handshake;
}

// "::address:port" for CURLOPT_CONNECT_TO (any host and port of the URL go
// there): the peer the connect step's socket reached.
std::string peerOf(SOCKET hSocket) {
  sockaddr_storage address{};
  int nLength = sizeof address;
  if (getpeername(hSocket, reinterpret_cast<sockaddr*>(&address), &nLength) != 0) return {};
  char aText[INET6_ADDRSTRLEN] = {};
  unsigned nPort = 0;
  if (address.ss_family == AF_INET) {
    const auto* p4 = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &p4->sin_addr, aText, sizeof aText);
    nPort = ntohs(p4->sin_port);
    return std::string("::") + aText + ":" + std::to_string(nPort);
  }
  const auto* p6 = reinterpret_cast<const sockaddr_in6*>(&address);
  inet_ntop(AF_INET6, &p6->sin6_addr, aText, sizeof aText);
  nPort = ntohs(p6->sin6_port);
  return std::string("::[") + aText + "]:" + std::to_string(nPort);
}

bool isVerification(CURLcode eResult) {
  return eResult == CURLE_PEER_FAILED_VERIFICATION || eResult == CURLE_SSL_CACERT_BADFILE ||
         eResult == CURLE_SSL_CONNECT_ERROR;
}

void takeChain(TlsFacts& facts, const SeenChain& chain) {
  facts.aChain = chain.aChain;
  facts.aNames = chain.aNames;
  facts.lNamesTold = chain.lNamesRead;
}

}  // namespace

TlsFacts inspectTls(int fdSocket, const std::string& cHost, const TransportPolicy& policy) {
  TlsFacts facts;
  // libcurl does not hand over Schannel's context after a connect-only
  // handshake, so the version and cipher it agreed on stay unknown.
  facts.cProtocol = "TLS over Schannel";
  facts.cCipher = "version and cipher not told";
  // libcurl makes its own connection to the peer the connect step reached:
  // a socket handed over would not survive its happy-eyeballs start.
  const SOCKET hSocket = static_cast<SOCKET>(fdSocket);
  const std::string cPeer = peerOf(hSocket);
  closesocket(hSocket);
  if (cPeer.empty()) {
    facts.cError = "the connection ended before the handshake";
    return facts;
  }
  const Handshake verified = shakeHands(cHost, cPeer, policy, true);
  takeChain(facts, verified.chain);
  if (verified.eResult == CURLE_OK) {
    facts.lHandshake = true;
    facts.lHostMatches = true;
    facts.eTrust = TrustFault::None;
    facts.cVerifyText = "ok";
    return facts;
  }
  facts.lTimedOut = verified.eResult == CURLE_OPERATION_TIMEDOUT;
  if (!isVerification(verified.eResult)) {
    facts.cError = verified.cError;
    return facts;
  }
  // The chain was refused: a handshake that does not verify shows it.
  const Handshake seen = shakeHands(cHost, cPeer, policy, false);
  if (seen.eResult != CURLE_OK || seen.chain.aChain.empty()) {
    facts.cError = verified.cError;
    return facts;
  }
  facts.lHandshake = true;
  takeChain(facts, seen.chain);
  facts.cVerifyText = verified.cError;
  const CertificateFacts& leaf = facts.aChain.front();
  // Which of the chain's faults libcurl found is told only in its words, so
  // the ones a user can act on are judged here again.
  facts.lHostMatches = !facts.lNamesTold || namesServe(facts.aNames, cHost);
  if (leaf.nDaysLeft < 0)
    facts.eTrust = TrustFault::Expired;
  else if (leaf.cSubject == leaf.cIssuer)
    facts.eTrust = TrustFault::SelfSigned;
  else if (!facts.lHostMatches)
    facts.eTrust = TrustFault::None;
  else
    facts.eTrust = TrustFault::Other;
  return facts;
}

std::string trustDescription() {
  return "the program's trust (" + programTrustText() + ")";
}

}  // namespace ws
