#include "platform/xml_http_trust.h"

#include <QSslCertificate>
#include <QSslSocket>
#include <cstdlib>

namespace ws {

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
  configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + aExtra);
  return configuration;
}

}  // namespace ws
