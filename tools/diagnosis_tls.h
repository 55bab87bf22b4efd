#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "net/transport_policy.h"

namespace ws {

// One certificate of the chain the server sent.
struct CertificateFacts {
  std::string cSubject;
  std::string cIssuer;
  std::string cNotBefore;  // YYYY-MM-DD
  std::string cNotAfter;   // YYYY-MM-DD
  std::int64_t nNotAfterEpoch = 0;
  int nDaysLeft = 0;  // below 0 once expired
};

// Why the chain is not trusted, for the causes a user can act on.
enum class TrustFault { None, Expired, SelfSigned, UnknownIssuer, Other };

// What the TLS handshake with the service showed, judged against the
// transport policy's trust.
struct TlsFacts {
  bool lHandshake = false;
  std::string cError;      // why the handshake failed
  bool lNotTls = false;    // the server answered, but not in TLS
  bool lTimedOut = false;  // no TLS answer within the window
  std::string cProtocol;
  std::string cCipher;
  std::vector<CertificateFacts> aChain;  // the server's certificate first
  std::vector<std::string> aNames;       // its subject alternative names
  bool lNamesTold = true;                // false when the TLS library does not tell them
  bool lHostMatches = false;
  TrustFault eTrust = TrustFault::Other;
  std::string cVerifyText;
};

// Runs a TLS handshake on a connected socket (which it closes) for cHost and
// judges the chain against the policy's trusted certificates, whatever the
// outcome, so that an expired or foreign certificate can still be described.
// The handshake must end within the policy's stall window.
TlsFacts inspectTls(int fdSocket, const std::string& cHost, const TransportPolicy& policy);

// What the chain is judged against, for people: "the program's trust (…)".
std::string trustDescription();

}  // namespace ws
