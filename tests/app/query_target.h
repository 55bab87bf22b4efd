#pragma once

#include <string>

namespace ws::test {

// app_tests are built with constants of their own (query_target.cpp): the
// queries post to the endpoint and probe the host that the running test
// sets, so that they reach only a service the test started on loopback.
// Outside a ScopedQueryTarget they post to a closed port and probe localhost.
class ScopedQueryTarget {
 public:
  explicit ScopedQueryTarget(std::string cEndpoint, std::string cProbeHost = "localhost");
  ~ScopedQueryTarget();
  ScopedQueryTarget(const ScopedQueryTarget&) = delete;
  ScopedQueryTarget& operator=(const ScopedQueryTarget&) = delete;

 private:
  std::string cOldEndpoint;
  std::string cOldProbeHost;
};

}  // namespace ws::test
