#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ws {

// The addresses a host name resolves to, as the stacks' resolver gives them
// (IPv6 and IPv4), or why there are none. Names under the reserved
// "invalid" domain are answered at once and never leave the machine, as the
// program's own resolver answers them.
struct NameLookup {
  std::vector<std::string> aAddresses;
  std::string cError;
};
NameLookup lookUpHost(const std::string& cHost, std::uint16_t nPort);

// The first address of the list that takes a TCP connection within the time
// given, its socket, and why each address before it did not.
struct TcpConnection {
  int fdSocket = -1;
  std::string cAddress;
  std::vector<std::string> aRefusals;  // "address: reason"
};
TcpConnection connectToFirst(const std::vector<std::string>& aAddresses, std::uint16_t nPort,
                             std::chrono::milliseconds nLimit);

}  // namespace ws
