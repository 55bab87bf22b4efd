#pragma once

#include <QSslConfiguration>

namespace ws {

// The TLS settings of the HTTP request object: the server's certificate and
// host name are always verified, against the system's certificate
// authorities plus those in the PEM file named by SSL_CERT_FILE, when set.
QSslConfiguration xmlHttpTlsConfiguration();

}  // namespace ws
