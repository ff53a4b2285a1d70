// The test servers' TLS listener: the same routes over https with the
// checked-in throw-away certificate, whose pin the web engine is given.
#include "api_server_kit/api_http_server.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslKey>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "api_server_kit/test_tls.h"

namespace pellbrook::apiserver {
namespace {

// The outcome of one fetch, copied out because the reply and its manager do not outlive tlsFetch.
struct TlsFetched {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;
  QByteArray contentType;
  QByteArray body;
};

// GET `url`, trusting the test certificate only when `trustTestCertificate`.
TlsFetched tlsFetch(const QString& url, bool trustTestCertificate) {
  QNetworkAccessManager network;
  QNetworkRequest request{QUrl(url)};
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  // The server's own certificate is added as a CA to a copy of the default configuration, so the
  // trust holds for this request alone and cannot leak into the untrusted case.
  if (trustTestCertificate) tls.addCaCertificate(testTlsConfiguration().localCertificate());
  request.setSslConfiguration(tls);
  // Declared after the manager and so destroyed before it; the manager is the reply's parent and
  // would otherwise delete it first.
  std::unique_ptr<QNetworkReply> reply(network.get(request));
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // If this timer wins, the reply is unfinished and still reports NoError; the caller's check for
  // status 200 then catches it.
  QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
  loop.exec();
  return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
          reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

TEST(ApiHttpServerTlsTest, ThePinIsThatOfTheCheckedInCertificate) {
  const QSslConfiguration tls = testTlsConfiguration();
  ASSERT_FALSE(tls.localCertificate().isNull());
  ASSERT_FALSE(tls.privateKey().isNull());
  const QByteArray spki = tls.localCertificate().publicKey().toDer();
  // The pin is the base64 of a SHA-256 over the public key, not over the certificate. A
  // certificate renewed with the same key keeps its pin, while a new key needs a new
  // kTestTlsSpkiPin.
  EXPECT_EQ(QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64(), QByteArray(kTestTlsSpkiPin));
  // A client compares an IP address in the URL with these entries, so without this one even a
  // trusted certificate would fail the handshake.
  EXPECT_TRUE(tls.localCertificate().subjectAlternativeNames().values(QSsl::IpAddressEntry).contains("127.0.0.1"));
}

TEST(ApiHttpServerTlsTest, RoutesAnswerOverTlsWithTheirContentTypeToAClientThatTrustsTheCertificate) {
  ApiHttpServer server;
  ASSERT_TRUE(server.listen(0));
  QString error;
  ASSERT_TRUE(server.listenTls(0, testTlsConfiguration(), &error)) << error.toStdString();
  EXPECT_NE(server.tlsPort(), server.port());
  // Registered once, after both listeners have started, and expected to answer on both.
  server.route("GET", "/web-unified/page/index.html", [](const ServerRequest&) {
    return ServerReply::file("<!doctype html><p>页面</p>", "text/html; charset=utf-8");
  });

  // The untrusted row shows that the first row passes because of the added CA and not because
  // verification is off. Trust plays no part in the plain http row.
  const struct {
    const char* name;
    QString url;
    bool trusted;
    QNetworkReply::NetworkError error;
  } cases[] = {
      {"trusted", server.tlsOrigin() + "/web-unified/page/index.html", true, QNetworkReply::NoError},
      {"untrusted", server.tlsOrigin() + "/web-unified/page/index.html", false, QNetworkReply::SslHandshakeFailedError},
      {"plain http", QStringLiteral("http://127.0.0.1:%1/web-unified/page/index.html").arg(server.port()), false,
       QNetworkReply::NoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TlsFetched fetched = tlsFetch(c.url, c.trusted);
    EXPECT_EQ(fetched.error, c.error);
    // A failed handshake brings no HTTP reply, so there is no status, type or body to compare.
    if (c.error != QNetworkReply::NoError) continue;
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(QString::fromUtf8(fetched.body), QStringLiteral("<!doctype html><p>页面</p>"));
  }
}

}  // namespace
}  // namespace pellbrook::apiserver
