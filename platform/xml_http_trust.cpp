#include "platform/xml_http_trust.h"

#include <QSslCertificate>
#include <QSslSocket>
#include <cstdlib>

namespace ws {

namespace {

// Reading the system's store takes a good part of a second; it is read once.
const QList<QSslCertificate>& systemAuthorities() {
  static const QList<QSslCertificate> aSystem = QSslConfiguration::systemCaCertificates();
  return aSystem;
}

}  // namespace

QSslConfiguration xmlHttpTlsConfiguration() {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  const char* cExtraFile = std::getenv("SSL_CERT_FILE");
  if (!cExtraFile || !*cExtraFile) return configuration;
  const QList<QSslCertificate> aExtra =
      QSslCertificate::fromPath(QString::fromLocal8Bit(cExtraFile), QSsl::Pem);
  if (aExtra.isEmpty()) return configuration;
  // Once a configuration lists authorities it stops loading the system's on
  // demand, so the system's are listed too.
  configuration.setCaCertificates(systemAuthorities() + aExtra);
  return configuration;
}

}  // namespace ws
