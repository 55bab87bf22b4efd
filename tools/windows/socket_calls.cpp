#include "tools/socket_calls.h"

// winsock2.h before windows.h, which would bring the old socket header.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/windows/system_text.h"

namespace ws {

namespace {

// Winsock for the whole process: the connected socket outlives the step that
// made it, until the TLS step closes it.
void startWinsock() {
  static const bool lStarted = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)lStarted;
}

std::string socketErrorText(int nError) {
  std::string cText = systemMessageText(static_cast<unsigned long>(nError));
  while (cText.ends_with('.'))
    cText.pop_back();
  return cText.empty() ? "socket error " + std::to_string(nError) : cText;
}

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

// One non-blocking connect bounded by the limit; 0 or the Winsock error that
// ended it.
int connectWithin(SOCKET hSocket, const sockaddr* pAddress, int nLength,
                  std::chrono::milliseconds nLimit) {
  u_long nNonBlocking = 1;
  ioctlsocket(hSocket, FIONBIO, &nNonBlocking);
  if (::connect(hSocket, pAddress, nLength) != 0) {
    const int nError = WSAGetLastError();
    if (nError != WSAEWOULDBLOCK) return nError;
    // A refused connection shows in the exception set, not the write set.
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(hSocket, &writable);
    FD_SET(hSocket, &failed);
    timeval wait{static_cast<long>(nLimit.count() / 1000),
                 static_cast<long>(nLimit.count() % 1000 * 1000)};
    const int nReady = select(0, nullptr, &writable, &failed, &wait);
    if (nReady == 0) return WSAETIMEDOUT;
    if (nReady < 0) return WSAGetLastError();
    int nSocketError = 0;
    int nSize = sizeof nSocketError;
    getsockopt(hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nSocketError), &nSize);
    if (nSocketError != 0) return nSocketError;
    if (FD_ISSET(hSocket, &failed)) return WSAECONNREFUSED;
  }
  nNonBlocking = 0;
  ioctlsocket(hSocket, FIONBIO, &nNonBlocking);
  return 0;
}

}  // namespace

std::vector<std::string> resolvedAddresses(const std::string& cHost, std::uint16_t nPort,
                                           std::string& cError) {
  startWinsock();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* pFound = nullptr;
  const std::string cPort = std::to_string(nPort);
  if (const int nError = getaddrinfo(cHost.c_str(), cPort.c_str(), &hints, &pFound); nError != 0) {
    cError = socketErrorText(nError);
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
  startWinsock();
  // The address is already numeric: the resolver only turns it into the
  // system's form, IPv4 or IPv6.
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* pAddress = nullptr;
  const std::string cPort = std::to_string(nPort);
  if (const int nError = getaddrinfo(cAddress.c_str(), cPort.c_str(), &hints, &pAddress);
      nError != 0) {
    cError = socketErrorText(nError);
    return -1;
  }
  sockaddr_storage address{};
  const auto nLength =
      static_cast<int>(std::min<std::size_t>(pAddress->ai_addrlen, sizeof address));
  std::memcpy(&address, pAddress->ai_addr, nLength);
  freeaddrinfo(pAddress);
  const SOCKET hSocket = ::socket(address.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (hSocket == INVALID_SOCKET) {
    cError = socketErrorText(WSAGetLastError());
    return -1;
  }
  const int nError =
      connectWithin(hSocket, reinterpret_cast<const sockaddr*>(&address), nLength, nLimit);
  if (nError == 0) return static_cast<int>(hSocket);
  closesocket(hSocket);
  cError = socketErrorText(nError);
  return -1;
}

}  // namespace ws
