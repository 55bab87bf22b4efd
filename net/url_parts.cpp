/*
 * Wraps libcurl's URL handle: a string is set on a fresh handle, then partsOf() copies the pieces
 * into a UrlParts that no longer depends on it. Both entry points share that path and differ only
 * in whether a base is set first. Failures at any required step come back as nothing, without a
 * reason.
 */
#include "net/url_parts.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace ws {

namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// One part, or nothing when the URL has none.
std::optional<std::string> part(CURLU* pUrl, CURLUPart ePart, unsigned nFlags = 0) {
  char* pText = nullptr;
  if (curl_url_get(pUrl, ePart, &pText, nFlags) != CURLUE_OK || !pText) return std::nullopt;
  std::string cText(pText);
  // libcurl allocates the text for the caller, so it is copied first and then released with
  // libcurl's own function.
  curl_free(pText);
  return cText;
}

std::optional<UrlParts> partsOf(CURLU* pUrl) {
  UrlParts parts;
  const std::optional<std::string> cScheme = part(pUrl, CURLUPART_SCHEME);
  std::optional<std::string> cHost = part(pUrl, CURLUPART_HOST);
  if (!cScheme || !cHost || cHost->empty()) return std::nullopt;
  parts.cScheme = *cScheme;
  std::transform(parts.cScheme.begin(), parts.cScheme.end(), parts.cScheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // libcurl returns an IPv6 host as "[::1]"; it is stored as "::1", and whoever writes a URL must
  // add the brackets again.
  if (cHost->size() > 2 && cHost->front() == '[' && cHost->back() == ']')
    cHost = cHost->substr(1, cHost->size() - 2);
  parts.cHost = *cHost;
  // No default port is requested, so nPort stays empty unless the URL names one; portOr() relies
  // on that.
  if (const std::optional<std::string> cPort = part(pUrl, CURLUPART_PORT)) {
    std::uint16_t nPort = 0;
    const auto [pEnd, error] = std::from_chars(cPort->data(), cPort->data() + cPort->size(), nPort);
    // from_chars stops at the first non-digit without an error, so the end pointer is checked too:
    // the whole text must be a number that fits 16 bits.
    if (error != std::errc() || pEnd != cPort->data() + cPort->size()) return std::nullopt;
    parts.nPort = nPort;
  }
  // Only the user info is decoded; the path stays as the URL has it.
  const std::optional<std::string> cUser = part(pUrl, CURLUPART_USER, CURLU_URLDECODE);
  const std::optional<std::string> cPassword = part(pUrl, CURLUPART_PASSWORD, CURLU_URLDECODE);
  parts.lHasUserInfo = cUser || cPassword;
  parts.cUser = cUser.value_or("");
  parts.cPassword = cPassword.value_or("");
  parts.cPath = part(pUrl, CURLUPART_PATH).value_or("/");
  parts.lHasQuery = part(pUrl, CURLUPART_QUERY).has_value();
  parts.lHasFragment = part(pUrl, CURLUPART_FRAGMENT).has_value();
  parts.cWhole = part(pUrl, CURLUPART_URL).value_or("");
  return parts;
}

// Any scheme is read, not only those libcurl speaks, so that a URL of
// another scheme can be named as such.
constexpr unsigned kReading = CURLU_NON_SUPPORT_SCHEME;

}  // namespace

std::optional<UrlParts> urlParts(const std::string& cUrl) {
  UrlHandle pUrl(curl_url(), &curl_url_cleanup);
  if (!pUrl || curl_url_set(pUrl.get(), CURLUPART_URL, cUrl.c_str(), kReading) != CURLUE_OK)
    return std::nullopt;
  return partsOf(pUrl.get());
}

std::optional<UrlParts> resolvedUrl(const std::string& cBase, const std::string& cReference) {
  UrlHandle pUrl(curl_url(), &curl_url_cleanup);
  if (!pUrl || curl_url_set(pUrl.get(), CURLUPART_URL, cBase.c_str(), kReading) != CURLUE_OK ||
      curl_url_set(pUrl.get(), CURLUPART_URL, cReference.c_str(), kReading) != CURLUE_OK)
    return std::nullopt;
  return partsOf(pUrl.get());
}

}  // namespace ws
