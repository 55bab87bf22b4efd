/*
 * Builds the policy that transportPolicy() returns: the scoped override while one is set, else a
 * new object filled from the environment, the configured cap and the cached trust text. One mutex
 * covers that cache, the cap and the override. The caller gets a copy, so routeFor() runs without
 * the lock: it picks a proxy setting by scheme, lets the no_proxy list overrule it, and has
 * proxyRoute() take it apart with urlParts(). The header checks, byte-order-mark helpers and
 * secondsText() keep no state.
 */
#include "net/transport_policy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "net/url_parts.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

std::string lowerTrimmed(std::string_view cText) {
  const auto nFirst = cText.find_first_not_of(" \t\r\n");
  if (nFirst == std::string_view::npos) return {};
  // The search for the last non-blank cannot fail here, since the first one was found.
  cText = cText.substr(nFirst, cText.find_last_not_of(" \t\r\n") - nFirst + 1);
  std::string cLower(cText);
  std::transform(cLower.begin(), cLower.end(), cLower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return cLower;
}

}  // namespace

std::string TransportPolicy::sizeCapProblem(std::uint64_t nMaxReplyBytes) {
  return "the answer is larger than the reply size cap of " + std::to_string(nMaxReplyBytes) +
         " bytes";
}

std::optional<std::string> TransportPolicy::refusedCoding(std::string_view cName,
                                                          std::string_view cValue) {
  const std::string cField = lowerTrimmed(cName);
  const std::string cCoding = lowerTrimmed(cValue);
  // The whole value is compared, so a list such as "gzip, identity" is refused too. An empty value
  // counts as no coding and passes.
  if (cField == "content-encoding" && !cCoding.empty() && cCoding != kAcceptEncoding)
    return "the answer came in the content coding \"" + cCoding +
           "\", and only identity was asked for";
  // Here an empty value is refused, as is a list such as "gzip, chunked".
  if (cField == "transfer-encoding" && cCoding != "chunked")
    return "the answer came in the transfer coding \"" + cCoding + "\"";
  return std::nullopt;
}

namespace {

// Debian's bundle of the system's authorities, the one libcurl is built to use.
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

// An empty file gives an empty string, while one that cannot be opened or read gives nothing;
// readTrust words its problem by that difference.
std::optional<std::string> readWholeFile(const std::string& cPath) {
  std::ifstream file(cPath, std::ios::binary);
  if (!file) return std::nullopt;
  std::string cBytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return cBytes;
}

// An unset variable and an empty one look the same to the callers.
std::string environment(const char* cName) {
  const char* cValue = std::getenv(cName);
  return cValue ? std::string(cValue) : std::string();
}

// The first of the variables that is set and not empty.
std::string firstSet(std::initializer_list<const char*> aNames) {
  for (const char* cName : aNames)
    if (std::string cValue = environment(cName); !cValue.empty()) return cValue;
  return {};
}

struct Trust {
  std::string cExtraFile;
  std::shared_ptr<const std::string> cPem;
  std::string cProblem;
};

// The system's bundle is read once; the extra file once for each name the
// variable gives (the program's never changes, a test's does).
Trust readTrust(const std::string& cExtraFile) {
  // A bundle that cannot be read becomes empty text and sets no problem; only the extra file can
  // set cProblem.
  static const std::string cSystem = readWholeFile(kSystemBundle).value_or(std::string());
  Trust trust{cExtraFile, nullptr, {}};
  std::string cPem = cSystem;
  if (!cExtraFile.empty()) {
    const std::optional<std::string> cExtra = readWholeFile(cExtraFile);
    if (!cExtra)
      trust.cProblem = "cannot read the trust file " + cExtraFile;
    else if (cExtra->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
      trust.cProblem = "no certificate in the trust file " + cExtraFile;
    // Without this newline, a bundle lacking a final one would run its last line into the first
    // line of the extra file.
    if (!cPem.empty() && cPem.back() != '\n') cPem += '\n';
    if (cExtra) cPem += *cExtra;
  }
  // Policies share this text instead of copying it, and one handed out earlier keeps its own alive
  // after trustRead is replaced.
  trust.cPem = std::make_shared<const std::string>(std::move(cPem));
  return trust;
}

// Held for every access to the three variables below; readTrust runs under it as well, so callers
// wait while the files are read.
std::mutex guard;
std::optional<Trust> trustRead;
std::uint64_t nConfiguredCap = TransportPolicy::kDefaultMaxReplyBytes;
std::optional<TransportPolicy> scoped;

std::string_view trimmed(std::string_view cText) {
  const auto nFirst = cText.find_first_not_of(" \t");
  if (nFirst == std::string_view::npos) return {};
  return cText.substr(nFirst, cText.find_last_not_of(" \t") - nFirst + 1);
}

// A user name or password as it stands in a URL: all but the unreserved
// characters percent-encoded.
std::string percentEncoded(std::string_view cText) {
  std::string cEncoded;
  // The unsigned type matters: a negative char must not reach isalnum, and it would print as more
  // than two hex digits.
  for (const unsigned char c : cText) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      cEncoded += static_cast<char>(c);
      continue;
    }
    // Room for the percent sign, two digits and the terminating null: "@" becomes "%40".
    char aEscape[4];
    std::snprintf(aEscape, sizeof aEscape, "%%%02X", c);
    cEncoded += aEscape;
  }
  return cEncoded;
}

// A proxy setting as libcurl reads it: no scheme means http, no port 1080.
ProxyRoute proxyRoute(const std::string& cSetting) {
  ProxyRoute route;
  const std::string cWithScheme =
      cSetting.find("://") == std::string::npos ? "http://" + cSetting : cSetting;
  const std::optional<UrlParts> url = urlParts(cWithScheme);
  if (!url) {
    route.eKind = ProxyRoute::Kind::Unusable;
    route.cProblem = "the proxy setting is not a URL: " + cSetting;
    return route;
  }
  if (url->cScheme != "http") {
    route.eKind = ProxyRoute::Kind::Unusable;
    route.cProblem = "only http:// proxies are used, not " + url->cScheme + "://";
    return route;
  }
  route.eKind = ProxyRoute::Kind::HttpProxy;
  route.cHost = url->cHost;
  route.nPort = url->portOr(1080);
  route.cUser = url->cUser;
  route.cPassword = url->cPassword;
  std::string cUserInfo;
  // With an empty password the colon is left out as well, giving "user@".
  if (url->lHasUserInfo)
    cUserInfo = percentEncoded(route.cUser) +
                (route.cPassword.empty() ? "" : ":" + percentEncoded(route.cPassword)) + "@";
  // urlParts removed the brackets of an IPv6 address. They must return here, or the address's
  // colons would mix with the port's: "::1" becomes "[::1]:1080".
  const bool lIpv6 = route.cHost.find(':') != std::string::npos;
  route.cUrl = "http://" + cUserInfo + (lIpv6 ? "[" + route.cHost + "]" : route.cHost) + ":" +
               std::to_string(route.nPort);
  return route;
}

}  // namespace

ProxyRoute TransportPolicy::routeFor(std::string_view cScheme, std::string_view cHost) const {
  // Any scheme other than https, even an empty one, takes the http setting.
  const std::string& cSetting = equalIgnoringAsciiCase(cScheme, "https") ? cHttpsProxy : cHttpProxy;
  // The no_proxy list is asked before the setting is parsed, so an exempt host goes direct even
  // when the proxy setting is unusable. The default ProxyRoute means Direct.
  if (cSetting.empty() || noProxyMatches(cNoProxy, cHost)) return {};
  return proxyRoute(cSetting);
}

ProxyRoute TransportPolicy::routeForUrl(const std::string& cUrl) const {
  const std::optional<UrlParts> url = urlParts(cUrl);
  // A URL that cannot be read has no host, so only a no_proxy of "*" can exempt it from the http
  // proxy setting.
  return url ? routeFor(url->cScheme, url->cHost) : routeFor({}, {});
}

bool noProxyMatches(std::string_view cNoProxy, std::string_view cHost) {
  // The star counts only when it is the entire list; inside a longer list it is compared as an
  // ordinary name.
  if (trimmed(cNoProxy) == "*") return true;
  // A fully qualified name may end in a dot; it is dropped here, and from each list name below, so
  // both forms match.
  if (!cHost.empty() && cHost.back() == '.') cHost.remove_suffix(1);
  while (!cNoProxy.empty()) {
    const auto nComma = cNoProxy.find(',');
    std::string_view cName = trimmed(cNoProxy.substr(0, nComma));
    cNoProxy = nComma == std::string_view::npos ? std::string_view() : cNoProxy.substr(nComma + 1);
    if (!cName.empty() && cName.front() == '.') cName.remove_prefix(1);
    if (!cName.empty() && cName.back() == '.') cName.remove_suffix(1);
    // Stray commas and lone dots leave an empty name, which must not match an empty host.
    if (cName.empty()) continue;
    if (equalIgnoringAsciiCase(cHost, cName)) return true;
    if (cHost.size() > cName.size() && cHost[cHost.size() - cName.size() - 1] == '.' &&
        equalIgnoringAsciiCase(cHost.substr(cHost.size() - cName.size()), cName))
      return true;
  }
  return false;
}

TransportPolicy transportPolicy() {
  std::lock_guard lock(guard);
  if (scoped) return *scoped;
  const std::string cExtraFile = environment("SSL_CERT_FILE");
  // Trust is read again only when the variable names another file; changed contents under the same
  // name go unnoticed. The proxy variables below are read at each call.
  if (!trustRead || trustRead->cExtraFile != cExtraFile) trustRead = readTrust(cExtraFile);
  TransportPolicy policy;
  policy.nMaxReplyBytes = nConfiguredCap;
  policy.cTrustPem = trustRead->cPem;
  policy.cTrustProblem = trustRead->cProblem;
  policy.cHttpsProxy = firstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"});
  // Upper-case HTTP_PROXY is ignored, as libcurl does: a web server's
  // scripts see request headers as HTTP_* variables.
  policy.cHttpProxy = firstSet({"http_proxy", "all_proxy", "ALL_PROXY"});
  policy.cNoProxy = firstSet({"no_proxy", "NO_PROXY"});
  return policy;
}

void setMaxReplyBytes(std::uint64_t nBytes) {
  std::lock_guard lock(guard);
  nConfiguredCap = nBytes;
}

ScopedTransportPolicy::ScopedTransportPolicy(TransportPolicy policy) {
  std::lock_guard lock(guard);
  // Moving from an optional leaves it engaged, with moved-from contents; the next assignment
  // replaces them before the lock is released. Nested scopes must end in reverse order, since each
  // puts back what it found.
  previous = std::move(scoped);
  scoped = std::move(policy);
}

ScopedTransportPolicy::~ScopedTransportPolicy() {
  std::lock_guard lock(guard);
  scoped = std::move(previous);
}

namespace {
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

void skipByteOrderMark(std::string& cBody) {
  if (cBody.starts_with(kUtf8ByteOrderMark)) cBody.erase(0, kUtf8ByteOrderMark.size());
}

void skipByteOrderMark(TextBuffer& body) noexcept {
  if (body.view().starts_with(kUtf8ByteOrderMark)) body.dropPrefix(kUtf8ByteOrderMark.size());
}

std::optional<std::string_view> bodyPastByteOrderMark(std::string_view cSoFar) noexcept {
  if (cSoFar.starts_with(kUtf8ByteOrderMark)) return cSoFar.substr(kUtf8ByteOrderMark.size());
  // Zero, one or two bytes that agree with the mark are undecided, so an empty body gives nothing
  // as well.
  if (cSoFar.size() < kUtf8ByteOrderMark.size() && kUtf8ByteOrderMark.starts_with(cSoFar))
    return std::nullopt;
  return cSoFar;
}

std::string secondsText(std::chrono::milliseconds nSpan) {
  const auto nMs = nSpan.count();
  if (nMs % 1000 == 0) return std::to_string(nMs / 1000) + " s";
  std::string cText =
      std::to_string(nMs / 1000) + "." + std::to_string(1000 + nMs % 1000).substr(1);
  while (cText.back() == '0')
    cText.pop_back();
  return cText + " s";
}

}  // namespace ws
