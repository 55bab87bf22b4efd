#pragma once

#include <string>
#include <string_view>

namespace ws {

// The connectivity probe: the internet counts as reachable when a well-known
// host name resolves to an IPv4 address other than 0.0.0.0. Nothing is sent
// to that host, nothing is shown and nothing is raised.

// True when the built-in probe host resolves. Starts and stops the socket
// library around the look-up, so the library's start count is unchanged after.
bool ISINTERNET();

// Starts the socket library asking for version 1.1; 0 on success.
int WSASTARTUP();
// Stops the socket library once; 0 on success.
int WSACLEANUP();
// The first IPv4 address of the host as "%i.%i.%i.%i", or "0.0.0.0" when it
// cannot be resolved (or the socket library is not started).
std::string GETHOSTBYNAME(std::string_view cHost);

// The probe run against the given host name instead of the built-in one.
bool isInternetVia(std::string_view cHost);
// The built-in probe host, fixed when the program is built: each executable
// compiles it in from app/build_constants.cpp.
std::string_view probeHost();

}  // namespace ws
