/*
 * Turns a host name into numeric addresses and opens a TCP connection to one such address within a
 * time limit. The texts resolvedAddresses returns are in the form connectedSocket takes, so a
 * caller can try them one by one. Failures come back as text in cError, from gai_strerror for the
 * resolver's codes and from strerror for errno values.
 */
#include "tools/socket_calls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace ws {

namespace {

// Any family but AF_INET is read as IPv6, so only those two may be passed.
std::string addressText(const sockaddr* pAddress) {
  char aText[INET6_ADDRSTRLEN] = {};
  if (pAddress->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(pAddress)->sin_addr, aText,
              sizeof aText);
  else
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(pAddress)->sin6_addr, aText,
              sizeof aText);
  return aText;
}

// One non-blocking connect bounded by the limit; 0 or the errno that ended it.
int connectWithin(int fdSocket, const sockaddr* pAddress, socklen_t nLength,
                  std::chrono::milliseconds nLimit) {
  const int nFlags = fcntl(fdSocket, F_GETFL, 0);
  fcntl(fdSocket, F_SETFL, nFlags | O_NONBLOCK);
  int nError = 0;
  if (::connect(fdSocket, pAddress, nLength) != 0) {
    if (errno != EINPROGRESS) return errno;
    pollfd wait{fdSocket, POLLOUT, 0};
    const int nReady = poll(&wait, 1, static_cast<int>(nLimit.count()));
    // poll sets no errno when the time runs out, so the code is supplied here.
    if (nReady == 0) return ETIMEDOUT;
    if (nReady < 0) return errno;
    socklen_t nSize = sizeof nError;
    // A socket turns writable when the connect fails as well as when it succeeds; SO_ERROR tells
    // which, 0 or for example ECONNREFUSED.
    getsockopt(fdSocket, SOL_SOCKET, SO_ERROR, &nError, &nSize);
  }
  // Puts back the flags the socket came with, so a connected one is handed on in blocking mode.
  // The early returns skip this, as connectedSocket closes the socket after an error.
  fcntl(fdSocket, F_SETFL, nFlags);
  return nError;
}

}  // namespace

std::vector<std::string> resolvedAddresses(const std::string& cHost, std::uint16_t nPort,
                                           std::string& cError) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver may list each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* pFound = nullptr;
  const std::string cPort = std::to_string(nPort);
  if (const int nError = getaddrinfo(cHost.c_str(), cPort.c_str(), &hints, &pFound); nError != 0) {
    cError = gai_strerror(nError);
    return {};
  }
  std::vector<std::string> aAddresses;
  for (const addrinfo* p = pFound; p; p = p->ai_next)
    aAddresses.push_back(addressText(p->ai_addr));
  freeaddrinfo(pFound);
  return aAddresses;
}

int connectedSocket(const std::string& cAddress, std::uint16_t nPort,
                    std::chrono::milliseconds nLimit, std::string& cError) {
  // The address is already numeric: the resolver only turns it into the
  // system's form, IPv4 or IPv6.
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* pAddress = nullptr;
  const std::string cPort = std::to_string(nPort);
  if (const int nError = getaddrinfo(cAddress.c_str(), cPort.c_str(), &hints, &pAddress);
      nError != 0) {
    cError = gai_strerror(nError);
    return -1;
  }
  // A copy of the address, so that the resolver's list can be freed before the connect and no
  // later return has to release it.
  sockaddr_storage address{};
  const auto nLength =
      static_cast<socklen_t>(std::min<std::size_t>(pAddress->ai_addrlen, sizeof address));
  std::memcpy(&address, pAddress->ai_addr, nLength);
  freeaddrinfo(pAddress);
  const int fdSocket = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fdSocket < 0) {
    cError = std::strerror(errno);
    return -1;
  }
  const int nError =
      connectWithin(fdSocket, reinterpret_cast<const sockaddr*>(&address), nLength, nLimit);
  // From here the caller owns the socket and must close it.
  if (nError == 0) return fdSocket;
  ::close(fdSocket);
  cError = std::strerror(nError);
  return -1;
}

}  // namespace ws
