#pragma once

// The throw-away key and certificate of the test servers' TLS listener (for
// 127.0.0.1 only; checked in under test_tls/, never trusted by the app). A web
// engine that must load pages from it is started with
// --ignore-certificate-errors-spki-list=<kTestTlsSpkiPin>.
#include <QSslConfiguration>

namespace pellbrook::apiserver {

// Base64 of the SHA-256 of the certificate's public key (test_tls/spki_pin.txt).
inline constexpr const char* kTestTlsSpkiPin = PELLBROOK_TEST_TLS_PIN;

// A server configuration with the test key and certificate.
QSslConfiguration testTlsConfiguration();

}  // namespace pellbrook::apiserver
