#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <string_view>

namespace ws {

// One accepted TLS connection on a non-blocking socket. Every wait also
// watches the service's stop signal and gives up after an idle limit, so a
// silent or vanished peer never holds the service.
class TlsConnection {
 public:
  static constexpr std::chrono::seconds kIdleLimit{30};

  // Takes ownership of fdSocket; fdStop becomes readable when the service stops.
  TlsConnection(SSL_CTX* pContext, int fdSocket, int fdStop);
  ~TlsConnection();
  TlsConnection(const TlsConnection&) = delete;
  TlsConnection& operator=(const TlsConnection&) = delete;

  bool handshake();
  // Up to nMax bytes; 0 at the end of the stream, on an error or on stop.
  std::size_t readSome(char* pInto, std::size_t nMax);
  bool writeAll(std::string_view cBytes);
  // Says goodbye properly, so the peer sees a clean end of the stream.
  void closeNotify();
  // Ends the stream at once without TLS's close notice, as a server that
  // drops the connection does: the peer reads a bare end of the stream.
  void closeWithoutNotice();
  // Returns once the peer has closed, the service stops or the idle limit passes.
  void waitForPeerClose();
  // Waits nSpan; false when the service stops meanwhile.
  bool pause(std::chrono::milliseconds nSpan);
  // Makes the end of the connection a reset instead of an orderly close.
  void resetOnClose();

 private:
  // After an SSL call returned nResult: waits for the socket when OpenSSL
  // asked to, and tells whether to try the call again.
  bool waitToRetry(int nResult);

  SSL* pSsl = nullptr;
  int fdSocket = -1;
  int fdStop = -1;
};

}  // namespace ws
