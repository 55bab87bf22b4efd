#pragma once

#include <curl/curl.h>

#include <string>

namespace ws {

// The trust libcurl for Windows checks a server against: the system's store
// (Schannel's own), or, when SSL_CERT_FILE names a file, the authorities in
// that file instead, since Schannel takes a CA file in place of the store.
// Peer and host name are always verified.
void applyProgramTrust(CURL* pEasy);

// "the system's certificate store" or "the authorities of SSL_CERT_FILE"
std::string programTrustText();

}  // namespace ws
