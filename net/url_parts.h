#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ws {

// The parts of an absolute URL, read by libcurl's URL parser, so that what
// is judged of a URL is what libcurl will connect to; both builds have it.
struct UrlParts {
  std::string cScheme;  // lower case
  std::string cHost;    // without the brackets of an IPv6 address
  std::optional<std::uint16_t> nPort;
  std::string cUser;      // percent-decoded
  std::string cPassword;  // percent-decoded
  std::string cPath;
  bool lHasUserInfo = false;
  bool lHasQuery = false;
  bool lHasFragment = false;
  std::string cWhole;  // the URL as libcurl writes it back

  std::uint16_t portOr(std::uint16_t nDefault) const { return nPort.value_or(nDefault); }
};

// Nothing when cUrl is not an absolute URL with a scheme and a host.
std::optional<UrlParts> urlParts(const std::string& cUrl);

// cReference (absolute, or relative as a Location header may be) read
// against cBase; nothing when neither makes a URL.
std::optional<UrlParts> resolvedUrl(const std::string& cBase, const std::string& cReference);

}  // namespace ws
