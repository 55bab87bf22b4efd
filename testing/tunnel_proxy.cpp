/*
 * Accepts a CONNECT request, opens a TCP connection to the loopback port it names and copies bytes
 * both ways until an end closes, the service stops or nothing moves for the idle time. The
 * listener hands each client to serve, which records the target under guard so that tunnels can be
 * read from another thread. Tunnelled bytes are passed on without being interpreted.
 */
#include "testing/tunnel_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace ws {
namespace {

constexpr int kIdleMs = 30'000;

// A connection to 127.0.0.1:nPort, or -1.
int connectToLoopback(std::uint16_t nPort) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(nPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool writeAll(int fd, std::string_view cBytes) {
  // A write may take just part of the bytes; the rest is offered again.
  while (!cBytes.empty()) {
    const ssize_t nWritten = write(fd, cBytes.data(), cBytes.size());
    if (nWritten <= 0) return false;
    cBytes.remove_prefix(static_cast<std::size_t>(nWritten));
  }
  return true;
}

// The port of a CONNECT target on loopback ("localhost:N" or "127.0.0.1:N").
std::optional<std::uint16_t> loopbackPort(std::string_view cTarget) {
  const auto nColon = cTarget.rfind(':');
  if (nColon == std::string_view::npos) return std::nullopt;
  const std::string_view cHost = cTarget.substr(0, nColon);
  if (cHost != "localhost" && cHost != "127.0.0.1") return std::nullopt;
  std::uint16_t nPort = 0;
  const std::string_view cPort = cTarget.substr(nColon + 1);
  // The whole text after the colon has to be a number that fits 16 bits: "8443" gives 8443, while
  // "", "80x" and "65536" are refused.
  const auto [pEnd, error] = std::from_chars(cPort.data(), cPort.data() + cPort.size(), nPort);
  if (error != std::errc() || pEnd != cPort.data() + cPort.size()) return std::nullopt;
  return nPort;
}

}  // namespace

TunnelProxy::TunnelProxy() {
  listener.start(
      [this](int fdClient) {
        // Closing the client here covers all the early returns in serve.
        serve(fdClient);
        close(fdClient);
      },
      false);
}

TunnelProxy::~TunnelProxy() {
  // The callback uses this object, so the listener is stopped while guard and aTunnels still
  // exist.
  listener.stop();
}

std::string TunnelProxy::url() const {
  return "http://127.0.0.1:" + std::to_string(listener.port());
}

std::vector<std::string> TunnelProxy::tunnels() const {
  std::lock_guard lock(guard);
  return aTunnels;
}

void TunnelProxy::serve(int fdClient) {
  std::string cHead;
  char aChunk[16 * 1024];
  // The search covers all bytes so far, so a blank line split between two reads is still found.
  while (cHead.find("\r\n\r\n") == std::string::npos && cHead.size() < 16 * 1024) {
    pollfd aWatched[] = {{fdClient, POLLIN, 0}, {listener.stopSignal(), POLLIN, 0}};
    if (poll(aWatched, 2, kIdleMs) <= 0 || aWatched[1].revents != 0) return;
    const ssize_t nRead = read(fdClient, aChunk, sizeof aChunk);
    if (nRead <= 0) return;
    cHead.append(aChunk, static_cast<std::size_t>(nRead));
  }
  const auto nLineEnd = cHead.find("\r\n");
  const std::string_view cLine = std::string_view(cHead).substr(0, nLineEnd);
  if (!cLine.starts_with("CONNECT ")) {
    writeAll(fdClient, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  // In "CONNECT localhost:8443 HTTP/1.1" the second space is at index 22, so 22 - 8 = 14
  // characters are taken: "localhost:8443".
  const std::string_view cTarget = cLine.substr(8, cLine.find(' ', 8) - 8);
  {
    // Recorded before the target is checked, so refused targets are listed too. The lock ends
    // before connecting and relaying, which can take long and would block tunnels().
    std::lock_guard lock(guard);
    aTunnels.emplace_back(cTarget);
  }
  const std::optional<std::uint16_t> nTargetPort = loopbackPort(cTarget);
  // A refused target and a failed connection both become -1 and get the same 502 answer.
  const int fdTarget = nTargetPort ? connectToLoopback(*nTargetPort) : -1;
  if (fdTarget < 0) {
    writeAll(fdClient, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  writeAll(fdClient, "HTTP/1.1 200 Connection established\r\n\r\n");
  // Bytes the client sent after its head belong to the tunnel.
  writeAll(fdTarget, std::string_view(cHead).substr(cHead.find("\r\n\r\n") + 4));
  for (;;) {
    pollfd aWatched[] = {
        {fdClient, POLLIN, 0}, {fdTarget, POLLIN, 0}, {listener.stopSignal(), POLLIN, 0}};
    if (poll(aWatched, 3, kIdleMs) <= 0 || aWatched[2].revents != 0) break;
    // When both ends are ready the client goes first; poll reports the target again next round, so
    // its bytes are just delayed.
    const int fdFrom = aWatched[0].revents ? fdClient : fdTarget;
    const int fdTo = fdFrom == fdClient ? fdTarget : fdClient;
    const ssize_t nRead = read(fdFrom, aChunk, sizeof aChunk);
    if (nRead <= 0 || !writeAll(fdTo, std::string_view(aChunk, static_cast<std::size_t>(nRead))))
      break;
  }
  close(fdTarget);
}

}  // namespace ws
