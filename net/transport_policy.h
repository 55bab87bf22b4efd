#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "values/text_buffer.h"

namespace ws {

// Where a request goes first: straight to the host, or through an HTTP proxy
// that tunnels it (CONNECT). A proxy the environment names but neither stack
// can use the same way is an error, never a silent direct connection.
struct ProxyRoute {
  enum class Kind { Direct, HttpProxy, Unusable };
  Kind eKind = Kind::Direct;
  std::string cHost;
  std::uint16_t nPort = 0;
  std::string cUser;      // percent-decoded
  std::string cPassword;  // percent-decoded
  std::string cUrl;       // as libcurl takes it: http://[user:pass@]host:port
  std::string cProblem;   // why an Unusable proxy cannot serve
};

// The transport rules both HTTP stacks follow, read once and handed to each:
// trust, the stall rule, the reply size cap, the proxy and the content coding.
// Redirects are never followed, one send is at most one request on the wire,
// and every HTTP answer is an answer whatever its status; those rules have no
// setting.
struct TransportPolicy {
  static constexpr std::chrono::milliseconds kStallWindow{60'000};
  static constexpr std::uint64_t kFloorBytes = 1024;
  static constexpr std::uint64_t kDefaultMaxReplyBytes = std::uint64_t{1} << 30;
  // The most response header bytes either stack takes: the bound of the
  // request object's HTTP parser, which libcurl's (100 KiB) is held to too.
  static constexpr std::uint64_t kMaxHeadBytes = 80 * 1024;
  // The only content coding both stacks ask for and accept.
  static constexpr std::string_view kAcceptEncoding = "identity";

  // A transfer fails when, over any stretch of nStallWindow from its start
  // on, fewer than nFloorBytes of the reply arrive; connecting and the TLS
  // handshake count as no progress, so they too end within one window.
  std::chrono::milliseconds nStallWindow = kStallWindow;
  std::uint64_t nFloorBytes = kFloorBytes;
  // A reply body larger than this fails the transfer.
  std::uint64_t nMaxReplyBytes = kDefaultMaxReplyBytes;
  // The PEM certificates trusted: the system's bundle followed by the file
  // that SSL_CERT_FILE names, when set.
  std::shared_ptr<const std::string> cTrustPem;
  // A problem with the SSL_CERT_FILE file (unreadable, no certificate in it);
  // the system's bundle is still trusted.
  std::string cTrustProblem;
  // The proxy settings of the environment, read by libcurl's rules.
  std::string cHttpsProxy;  // https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY
  std::string cHttpProxy;   // http_proxy (lower case only), all_proxy, ALL_PROXY
  std::string cNoProxy;     // no_proxy, NO_PROXY

  // Why an answer header with this name and value breaks the coding rule
  // (a content coding other than identity, a transfer coding other than
  // chunked), or nothing when it does not; names and codings ignore case.
  static std::optional<std::string> refusedCoding(std::string_view cName, std::string_view cValue);

  // Why a body framed by the end of the connection fails when that end came
  // without TLS's close notice: both stacks say it the same way.
  static constexpr std::string_view kCutWithoutCloseNotice =
      "the connection ended without the TLS close notice, so the answer may be cut short";

  // Why an answer past the reply size cap stops, for people: both stacks say
  // it the same way.
  static std::string sizeCapProblem(std::uint64_t nMaxReplyBytes);

  // The route to cHost for a URL of cScheme ("https" or "http").
  ProxyRoute routeFor(std::string_view cScheme, std::string_view cHost) const;
  ProxyRoute routeForUrl(const std::string& cUrl) const;
};

// The process's policy: the environment is read at the first call, the reply
// cap is the one last given to setMaxReplyBytes. While a
// ScopedTransportPolicy lives, its policy is the one returned.
TransportPolicy transportPolicy();
// The reply cap of the settings file.
void setMaxReplyBytes(std::uint64_t nBytes);

// The test seam: replaces the process's policy for its life, so that tests
// reach the stall rule or the cap with small figures instead of waiting.
class ScopedTransportPolicy {
 public:
  explicit ScopedTransportPolicy(TransportPolicy policy);
  ~ScopedTransportPolicy();
  ScopedTransportPolicy(const ScopedTransportPolicy&) = delete;
  ScopedTransportPolicy& operator=(const ScopedTransportPolicy&) = delete;

 private:
  std::optional<TransportPolicy> previous;
};

// True when cHost matches the no_proxy list by libcurl's rules: "*" matches
// every host; otherwise each comma-separated name matches itself and its
// subdomains (a leading dot is ignored), letter case aside.
bool noProxyMatches(std::string_view cNoProxy, std::string_view cHost);

// Drops a UTF-8 byte-order mark that starts a reply: a server script saved
// with one puts it before every answer, and the reader takes only JSON.
void skipByteOrderMark(std::string& cBody);
void skipByteOrderMark(TextBuffer& body) noexcept;
// The part of a body that is still arriving that skipByteOrderMark will
// leave of it: the bytes so far, less a byte-order mark that starts them;
// nothing while they are too few to tell (a start of one, shorter).
std::optional<std::string_view> bodyPastByteOrderMark(std::string_view cSoFar) noexcept;

// "60 s", or "0.25 s" for a window shortened below whole seconds.
std::string secondsText(std::chrono::milliseconds nSpan);

}  // namespace ws
