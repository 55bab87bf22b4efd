#include "tools/diagnosis_tls.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "tools/windows/schannel_trust.h"

// The TLS step over libcurl for Windows (Schannel): a handshake only, with the certificates libcurl
// reads from the chain. Schannel tells the chain's subjects, issuers and dates, but not the subject
// alternative names, so the names are not listed; a refused chain is described from a second
// handshake that does not verify.

namespace ws {

namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// "2026-12-14 21:52:10 GMT", as libcurl writes a certificate's dates.
std::optional<std::int64_t> certificateEpoch(const std::string& cDate) {
  int nYear = 0;
  unsigned nMonth = 0, nDay = 0;
  int nHour = 0, nMinute = 0, nSecond = 0;
  if (std::sscanf(cDate.c_str(), "%d-%u-%u %d:%d:%d", &nYear, &nMonth, &nDay, &nHour, &nMinute,
                  &nSecond) != 6)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(nYear), std::chrono::month(nMonth),
                                         std::chrono::day(nDay)};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date).time_since_epoch().count() * 86400LL + nHour * 3600LL +
         nMinute * 60LL + nSecond;
}

std::string fieldOf(const curl_slist* pFields, const std::string& cName) {
  for (const curl_slist* p = pFields; p; p = p->next) {
    const std::string cLine = p->data;
    if (cLine.starts_with(cName + ":")) return cLine.substr(cName.size() + 1);
  }
  return {};
}

CertificateFacts factsOf(const curl_slist* pFields) {
  CertificateFacts facts;
  facts.cSubject = fieldOf(pFields, "Subject");
  facts.cIssuer = fieldOf(pFields, "Issuer");
  const std::string cStart = fieldOf(pFields, "Start Date");
  const std::string cEnd = fieldOf(pFields, "Expire Date");
  facts.cNotBefore = cStart.substr(0, 10);
  facts.cNotAfter = cEnd.substr(0, 10);
  if (const std::optional<std::int64_t> nEnd = certificateEpoch(cEnd)) {
    facts.nNotAfterEpoch = *nEnd;
    const std::int64_t nLeft = *nEnd - std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
    // Whole days, a part of a day past the end counting as a day ago.
    facts.nDaysLeft = static_cast<int>(nLeft >= 0 ? nLeft / 86400 : -((-nLeft + 86399) / 86400));
  }
  return facts;
}

// The server's certificate first: the one no other in the chain names as
// its issuer.
std::vector<CertificateFacts> chainOf(CURL* pEasy) {
  std::vector<CertificateFacts> aChain;
  curl_certinfo* pInfo = nullptr;
  if (curl_easy_getinfo(pEasy, CURLINFO_CERTINFO, &pInfo) != CURLE_OK || !pInfo) return aChain;
  for (int n = 0; n < pInfo->num_of_certs; ++n)
    aChain.push_back(factsOf(pInfo->certinfo[n]));
  for (std::size_t n = 0; n < aChain.size(); ++n) {
    bool lIssuerOfAnother = false;
    for (std::size_t m = 0; m < aChain.size(); ++m)
      lIssuerOfAnother |= m != n && aChain[m].cIssuer == aChain[n].cSubject &&
                          aChain[m].cSubject != aChain[m].cIssuer;
    if (!lIssuerOfAnother) {
      std::swap(aChain[0], aChain[n]);
      break;
    }
  }
  return aChain;
}

struct Handshake {
  CURLcode eResult = CURLE_OK;
  std::string cError;
  std::vector<CertificateFacts> aChain;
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
  handshake.aChain = chainOf(p);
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

}  // namespace

TlsFacts inspectTls(int fdSocket, const std::string& cHost, const TransportPolicy& policy) {
  TlsFacts facts;
  // libcurl does not hand over Schannel's context after a connect-only
  // handshake, so the version and cipher it agreed on stay unknown.
  facts.cProtocol = "TLS over Schannel";
  facts.cCipher = "version and cipher not told";
  facts.lNamesTold = false;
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
  facts.aChain = verified.aChain;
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
  if (seen.eResult != CURLE_OK || seen.aChain.empty()) {
    facts.cError = verified.cError;
    return facts;
  }
  facts.lHandshake = true;
  facts.aChain = seen.aChain;
  facts.cVerifyText = verified.cError;
  const CertificateFacts& leaf = facts.aChain.front();
  facts.lHostMatches = true;
  if (leaf.nDaysLeft < 0)
    facts.eTrust = TrustFault::Expired;
  else if (leaf.cSubject == leaf.cIssuer)
    facts.eTrust = TrustFault::SelfSigned;
  else
    facts.eTrust = TrustFault::Other;
  return facts;
}

std::string trustDescription() {
  return "the program's trust (" + programTrustText() + ")";
}

}  // namespace ws
