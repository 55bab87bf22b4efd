#pragma once

#include <QSslConfiguration>

#include "net/transport_policy.h"

namespace ws {

// The TLS settings of the HTTP request object: the server's certificate and
// host name are always verified, against the policy's trusted certificates
// (the system's bundle plus the SSL_CERT_FILE file), the same set libcurl is
// given.
QSslConfiguration xmlHttpTlsConfiguration(const TransportPolicy& policy);

}  // namespace ws
