#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "testing/loopback_listener.h"

namespace ws {

// An HTTP proxy on 127.0.0.1 that serves CONNECT tunnels to loopback ports
// only, one connection at a time on a background thread, and records the
// target of every CONNECT it was asked for. It sees the tunnelled bytes
// (TLS) but not the request inside.
class TunnelProxy {
 public:
  TunnelProxy();
  ~TunnelProxy();
  TunnelProxy(const TunnelProxy&) = delete;
  TunnelProxy& operator=(const TunnelProxy&) = delete;

  // http://127.0.0.1:PORT, as https_proxy takes it.
  std::string url() const;
  // The "host:port" of every CONNECT, in order.
  std::vector<std::string> tunnels() const;

 private:
  void serve(int fdClient);

  mutable std::mutex guard;
  std::vector<std::string> aTunnels;
  LoopbackListener listener;
};

}  // namespace ws
