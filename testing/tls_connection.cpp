/*
 * Gives blocking-style TLS calls over a non-blocking socket. Each operation tries OpenSSL first;
 * if that has to wait, waitToRetry polls the socket together with the stop descriptor and the same
 * call is repeated. The handshake has to succeed before bytes are read or written, and the
 * destructor releases both the SSL object and the socket.
 */
#include "testing/tls_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace ws {

TlsConnection::TlsConnection(SSL_CTX* pContext, int fdSocketIn, int fdStopIn)
    : pSsl(SSL_new(pContext)), fdSocket(fdSocketIn), fdStop(fdStopIn) {
  // SSL_set_fd leaves closing the descriptor to its caller, hence the separate close in the
  // destructor.
  if (pSsl) SSL_set_fd(pSsl, fdSocket);
}

TlsConnection::~TlsConnection() {
  SSL_free(pSsl);
  close(fdSocket);
}

bool TlsConnection::waitToRetry(int nResult) {
  short nEvents = 0;
  switch (SSL_get_error(pSsl, nResult)) {
    case SSL_ERROR_WANT_READ:
      nEvents = POLLIN;
      break;
    case SSL_ERROR_WANT_WRITE:
      nEvents = POLLOUT;
      break;
    default:
      return false;
  }
  pollfd aWatched[] = {{fdSocket, nEvents, 0}, {fdStop, POLLIN, 0}};
  // The 30 seconds become 30000 ms and start afresh at each wait, so they bound silence, not the
  // whole transfer.
  const int nTimeout = static_cast<int>(std::chrono::milliseconds(kIdleLimit).count());
  if (poll(aWatched, 2, nTimeout) <= 0) return false;
  // Stop wins even when the socket is ready as well.
  return aWatched[1].revents == 0;
}

bool TlsConnection::handshake() {
  if (!pSsl) return false;
  for (;;) {
    const int nResult = SSL_accept(pSsl);
    if (nResult == 1) return true;
    if (!waitToRetry(nResult)) return false;
  }
}

std::size_t TlsConnection::readSome(char* pInto, std::size_t nMax) {
  const int nWanted = static_cast<int>(nMax > INT_MAX ? INT_MAX : nMax);
  for (;;) {
    const int nResult = SSL_read(pSsl, pInto, nWanted);
    if (nResult > 0) return static_cast<std::size_t>(nResult);
    if (!waitToRetry(nResult)) return 0;
  }
}

bool TlsConnection::writeAll(std::string_view cBytes) {
  while (!cBytes.empty()) {
    const int nChunk = static_cast<int>(cBytes.size() > INT_MAX ? INT_MAX : cBytes.size());
    // After a wait cBytes is unchanged, so the retry passes the same data, as OpenSSL requires.
    const int nResult = SSL_write(pSsl, cBytes.data(), nChunk);
    if (nResult > 0) {
      cBytes.remove_prefix(static_cast<std::size_t>(nResult));
    } else if (!waitToRetry(nResult)) {
      return false;
    }
  }
  return true;
}

void TlsConnection::closeNotify() {
  // One attempt is enough: the peer may already be gone.
  SSL_shutdown(pSsl);
}

void TlsConnection::closeWithoutNotice() {
  // Freeing a connection that was not shut down sends nothing either; the
  // quiet flag keeps it so should that ever change.
  SSL_set_quiet_shutdown(pSsl, 1);
  shutdown(fdSocket, SHUT_WR);
}

void TlsConnection::waitForPeerClose() {
  char aDiscard[4096];
  while (readSome(aDiscard, sizeof aDiscard) > 0) {
  }
}

bool TlsConnection::pause(std::chrono::milliseconds nSpan) {
  pollfd watched{fdStop, POLLIN, 0};
  return poll(&watched, 1, static_cast<int>(nSpan.count())) == 0;
}

void TlsConnection::resetOnClose() {
  // On, with zero seconds: the later close discards unsent data and sends a reset.
  const linger immediate{1, 0};
  setsockopt(fdSocket, SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
}

}  // namespace ws
