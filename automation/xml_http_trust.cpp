#include "automation/xml_http_trust.h"

#include <QSslCertificate>
#include <QSslSocket>
#include <mutex>

namespace ws {

QSslConfiguration xmlHttpTlsConfiguration(const TransportPolicy& policy) {
  // Parsing the bundle takes a good part of a second; it is parsed once for
  // each trust text the policy holds.
  static std::mutex guard;
  static std::shared_ptr<const std::string> cParsedPem;
  static QList<QSslCertificate> aParsed;

  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  configuration.setProtocol(QSsl::SecureProtocols);
  {
    std::lock_guard lock(guard);
    if (policy.cTrustPem != cParsedPem) {
      cParsedPem = policy.cTrustPem;
      aParsed = cParsedPem
                    ? QSslCertificate::fromData(QByteArray::fromStdString(*cParsedPem), QSsl::Pem)
                    : QList<QSslCertificate>();
    }
    // Once a configuration lists authorities it stops loading the system's
    // on demand: the list is the whole trust.
    configuration.setCaCertificates(aParsed);
  }
  return configuration;
}

}  // namespace ws
