#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "values/value.h"

namespace ws {

// One synchronous HTTP/1.1 exchange on a Qt Network TLS socket, the transfer
// behind the HTTP request object's send, under the transport policy
// (net/transport_policy.h).

struct HttpExchangeRequest {
  std::string cMethod;
  std::string cUrl;
  // Sent in this order, names exactly as given, after the request line and
  // the Host line.
  std::vector<std::pair<std::string, std::string>> aHeaders;
  bool lHasBody = false;
  std::string cBody;
  // A moment past which the exchange fails as timed out, whatever arrives;
  // none leaves only the stall rule.
  std::optional<std::chrono::steady_clock::time_point> tDeadline = std::nullopt;
};

enum class HttpExchangeFailure {
  None,
  CannotConnect,  // refused or unreachable, or no usable proxy
  HostNotFound,
  Tls,          // the handshake failed
  Certificate,  // the server's certificate was refused (trust, expiry, host name)
  TimedOut,     // the stall rule ended it
  Transfer,     // any other broken exchange
};

// What had arrived when an exchange ended, well or not, and when each phase
// ended, in milliseconds from the start of the send (below 0 when the phase
// was not reached).
struct HttpExchangeFacts {
  bool lHeadReceived = false;
  std::uint64_t nReceivedBytes = 0;  // head and body as they came on the wire
  std::uint64_t nBodyBytes = 0;
  std::int64_t nAnnouncedBytes = -1;  // the Content-Length; below 0 when none
  double nHostFoundMs = -1;
  double nConnectedMs = -1;
  double nEncryptedMs = -1;
  double nFirstByteMs = -1;
};

struct HttpExchangeResult {
  HttpExchangeFailure eFailure = HttpExchangeFailure::None;
  std::string cFailureText;  // names the cause, for people
  int nStatus = 0;           // HTTP status of the answer, once its head arrived
  std::string cContentType;
  Value uBody;  // a string, without a leading UTF-8 byte-order mark
  HttpExchangeFacts facts;
};

// Sends the request once, on a connection of its own, and waits for the whole
// answer in a local event loop that leaves user input alone, so no window
// reacts meanwhile. An answer of any HTTP status is a success (redirects are
// answers too, never followed); a failure carries its cause and nothing is
// sent again. Needs the application object. A failure or quit request raised
// by an event handler while the loop runs ends the exchange and is rethrown
// from here.
HttpExchangeResult exchangeHttp(const HttpExchangeRequest& request);

// Header names the exchange writes itself; a caller may not set them.
bool isExchangeOwnHeader(std::string_view cName);

}  // namespace ws
