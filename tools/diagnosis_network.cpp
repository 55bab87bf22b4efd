/*
 * Turns a host name into addresses and then into one open TCP socket; failures come back as text
 * in the returned structs, and the lookup's list is what the connecting step takes.
 */
#include "tools/diagnosis_network.h"

#include <algorithm>

#include "platform/host_name_rules.h"
#include "tools/socket_calls.h"

namespace ws {

NameLookup lookUpHost(const std::string& cHost, std::uint16_t nPort) {
  NameLookup lookup;
  if (cHost.empty() || isUnderInvalidDomain(cHost)) {
    lookup.cError = "the name " + cHost + " does not exist (the domain invalid is reserved)";
    return lookup;
  }
  std::string cWhy;
  const std::vector<std::string> aFound = resolvedAddresses(cHost, nPort, cWhy);
  if (aFound.empty()) {
    lookup.cError =
        "the name " + cHost + " does not resolve: " + (cWhy.empty() ? "no address" : cWhy);
    return lookup;
  }
  // The first occurrence of a repeated address is kept, so the resolver's order survives and no
  // address is tried twice.
  for (const std::string& cAddress : aFound)
    if (std::find(lookup.aAddresses.begin(), lookup.aAddresses.end(), cAddress) ==
        lookup.aAddresses.end())
      lookup.aAddresses.push_back(cAddress);
  return lookup;
}

TcpConnection connectToFirst(const std::vector<std::string>& aAddresses, std::uint16_t nPort,
                             std::chrono::milliseconds nLimit) {
  TcpConnection connection;
  for (const std::string& cAddress : aAddresses) {
    std::string cWhy;
    const int fdSocket = connectedSocket(cAddress, nPort, nLimit, cWhy);
    if (fdSocket >= 0) {
      // The open socket passes to the caller, since nothing here closes it.
      connection.fdSocket = fdSocket;
      connection.cAddress = cAddress;
      return connection;
    }
    connection.aRefusals.push_back(cAddress + ": " + cWhy);
  }
  // No address took the connection, or the list was empty: fdSocket stays -1.
  return connection;
}

}  // namespace ws
