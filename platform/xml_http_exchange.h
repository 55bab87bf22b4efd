#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace ws {

// One synchronous HTTP exchange on Qt Network, the transfer behind the HTTP
// request object's send.

struct HttpExchangeRequest {
  std::string cMethod;
  std::string cUrl;
  // Sent in this order, names exactly as given, after the request line.
  std::vector<std::pair<std::string, std::string>> aHeaders;
  bool lHasBody = false;
  std::string cBody;
};

enum class HttpExchangeFailure {
  None,
  CannotConnect,  // refused or unreachable
  HostNotFound,
  Tls,       // handshake failed or the certificate was refused
  TimedOut,  // nothing moved for the stall limit
  Transfer,  // any other broken exchange
};

struct HttpExchangeResult {
  HttpExchangeFailure eFailure = HttpExchangeFailure::None;
  std::string cFailureText;  // names the cause, for people
  int nStatus = 0;           // HTTP status of the answer
  std::string cContentType;
  std::string cBody;
};

// Sends the request and waits for the whole answer in a local event loop
// that leaves user input alone, so no window reacts meanwhile. An answer of
// any HTTP status is a success; a failure carries its cause. Needs the
// application object. A failure or quit request raised by an event handler
// while the loop runs ends the exchange and is rethrown from here.
HttpExchangeResult exchangeHttp(const HttpExchangeRequest& request);

// How long an exchange may go without any progress before it fails.
inline constexpr std::chrono::milliseconds kHttpStallLimit{60'000};
std::chrono::milliseconds httpStallLimit();

// While one lives the stall limit is the one given: the seam that lets a
// test reach the time-out without waiting for it.
class HttpStallLimitOverride {
 public:
  explicit HttpStallLimitOverride(std::chrono::milliseconds nLimit);
  ~HttpStallLimitOverride();
  HttpStallLimitOverride(const HttpStallLimitOverride&) = delete;
  HttpStallLimitOverride& operator=(const HttpStallLimitOverride&) = delete;

 private:
  std::chrono::milliseconds nPrevious;
};

}  // namespace ws
