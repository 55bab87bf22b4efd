#pragma once

#include <curl/curl.h>

#include <string>

namespace ws {

// The trust libcurl for Windows checks a server against, as on Linux: the
// system's trusted roots followed by the authorities of the file that
// SSL_CERT_FILE names, when set. Peer and host name are always verified.
void applyProgramTrust(CURL* pEasy);

// "the system's certificate store[ plus SSL_CERT_FILE]"
std::string programTrustText();

}  // namespace ws
