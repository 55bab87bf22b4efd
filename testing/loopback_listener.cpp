/*
 * Accepts loopback connections on one thread that sleeps in poll() on two descriptors, the
 * listening socket and a pipe. Binding happens in the constructor, so clients can already queue
 * before start() launches the thread. The handler runs inside the loop, so the next connection
 * waits until it returns. stop() writes one byte that the loop leaves unread, which keeps the pipe
 * readable for a handler that polls it too.
 */
#include "testing/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace ws {

LoopbackListener::LoopbackListener(std::uint16_t nPortIn) {
  fdListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fdListen < 0) throw std::runtime_error("loopback listener: no socket");
  // A fixed port must be taken again at once by the next test.
  const int nOn = 1;
  setsockopt(fdListen, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(nPortIn);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nSize = sizeof address;
  if (bind(fdListen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fdListen, 16) != 0 ||
      getsockname(fdListen, reinterpret_cast<sockaddr*>(&address), &nSize) != 0 ||
      pipe2(aStopPipe, O_CLOEXEC) != 0) {
    // A throwing constructor runs no destructor, so the socket is closed here; pipe2() comes last,
    // so no pipe is open yet.
    close(fdListen);
    throw std::runtime_error("loopback listener: cannot listen on 127.0.0.1 port " +
                             std::to_string(nPortIn));
  }
  // getsockname() has refilled address, so port 0 has become the port the kernel chose.
  nPort = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
  stop();
  close(aStopPipe[0]);
  close(aStopPipe[1]);
  close(fdListen);
}

void LoopbackListener::start(std::function<void(int fdClient)> serve, bool lNonBlocking) {
  serveClient = std::move(serve);
  worker = std::thread([this, lNonBlocking] { acceptLoop(lNonBlocking); });
}

void LoopbackListener::stop() {
  if (!worker.joinable()) return;
  const char cStop = 's';
  [[maybe_unused]] const ssize_t nWritten = write(aStopPipe[1], &cStop, 1);
  worker.join();
}

void LoopbackListener::acceptLoop(bool lNonBlocking) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

  const int nFlags = SOCK_CLOEXEC | (lNonBlocking ? SOCK_NONBLOCK : 0);
  for (;;) {
    pollfd aWatched[] = {{fdListen, POLLIN, 0}, {aStopPipe[0], POLLIN, 0}};
    if (poll(aWatched, 2, -1) < 0) continue;
    // Tested before accept4(), so connections still queued are left alone once stop() has begun.
    if (aWatched[1].revents != 0) return;
    const int fdClient = accept4(fdListen, nullptr, nullptr, nFlags);
    if (fdClient >= 0) serveClient(fdClient);
  }
}

}  // namespace ws
