#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace ws {

// A listening socket on 127.0.0.1 with a background thread that hands each
// connection it accepts to a handler, one at a time, until it stops. The
// handler owns the connection's descriptor and watches stopSignal() in its
// waits, so that stopping never waits for a silent peer.
class LoopbackListener {
 public:
  // nPort 0 takes a free port. Throws std::runtime_error when it cannot listen.
  explicit LoopbackListener(std::uint16_t nPort = 0);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // Accepts on a thread of its own from now on; lNonBlocking gives the
  // handler non-blocking descriptors. SIGPIPE is blocked on that thread, so a
  // peer that hangs up during a write ends only that write.
  void start(std::function<void(int fdClient)> serve, bool lNonBlocking);
  // Wakes the handler's waits and joins the thread; later calls do nothing.
  void stop();

  std::uint16_t port() const { return nPort; }
  // Readable once stop() began.
  int stopSignal() const { return aStopPipe[0]; }

 private:
  void acceptLoop(bool lNonBlocking);

  int fdListen = -1;
  int aStopPipe[2] = {-1, -1};
  std::uint16_t nPort = 0;
  std::function<void(int)> serveClient;
  std::thread worker;
};

}  // namespace ws
