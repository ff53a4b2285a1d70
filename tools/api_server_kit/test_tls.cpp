/*
 * Builds the TLS configuration of a server from a PEM certificate and its elliptic-curve key, both
 * read from Qt resources; a file that cannot be opened throws.
 */
#include "api_server_kit/test_tls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <stdexcept>

namespace pellbrook::apiserver {
namespace {

QByteArray testTlsFile(const char* name) {
  QFile file(QStringLiteral(":/pellbrook/test_tls/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("test TLS file missing: ") + name);
  return file.readAll();
}

}  // namespace

QSslConfiguration testTlsConfiguration() {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificate(QSslCertificate(testTlsFile("cert.pem"), QSsl::Pem));
  configuration.setPrivateKey(QSslKey(testTlsFile("key.pem"), QSsl::Ec, QSsl::Pem));
  // Clients are not asked for a certificate, so they can connect without one.
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
  return configuration;
}

}  // namespace pellbrook::apiserver
