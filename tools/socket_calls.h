#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ws {

// The system's sockets as the network steps use them, in plain types: POSIX
// sockets on Linux, Winsock on Windows.

// The addresses the system's resolver gives for a host (IPv6 and IPv4, as
// text, in its order, repeats included), or none and the resolver's reason.
std::vector<std::string> resolvedAddresses(const std::string& cHost, std::uint16_t nPort,
                                           std::string& cError);

// A TCP connection to one address made within the limit: its socket, or -1
// and the system's reason. Socket handles are small numbers that an int holds.
int connectedSocket(const std::string& cAddress, std::uint16_t nPort,
                    std::chrono::milliseconds nLimit, std::string& cError);

}  // namespace ws
