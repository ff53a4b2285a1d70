// The dev server's hosted web pages: everything under /web-unified/ without a
// token, over TLS on --tls-port.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "api_server_kit/test_tls.h"
#include "dev_server.h"

namespace pellbrook::devserver {
namespace {

struct DevPageFetched {
  int status = 0;
  QByteArray contentType;
  QByteArray body;
};

DevPageFetched devPageFetch(const QString& url) {
  QNetworkAccessManager network;
  QNetworkRequest request{QUrl(url)};
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.addCaCertificate(apiserver::testTlsConfiguration().localCertificate());
  request.setSslConfiguration(tls);
  std::unique_ptr<QNetworkReply> reply(network.get(request));
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
  loop.exec();
  return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
          reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

TEST(DevServerWebPagesTest, TheExamPageIsServedOverTlsAndNothingOutsideItsFolder) {
  QTemporaryDir data;
  DevServer::Options options;
  options.port = 0;
  options.tlsPort = 0;
  options.dataDir = data.path();
  options.log = [](const QString&) {};
  DevServer server(options);
  QString error;
  ASSERT_TRUE(server.start(&error)) << error.toStdString();
  ASSERT_NE(server.tlsPort(), 0);
  const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(server.tlsPort());

  const DevPageFetched page = devPageFetch(origin + "/web-unified/mock-exam/index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_TRUE(page.body.contains(R"(<meta name="mock-exam-protocol" content="2">)"));
  EXPECT_TRUE(page.body.contains("initializeMockExamV2"));
  const DevPageFetched course = devPageFetch(origin + "/web-unified/study-journey/index.html");
  EXPECT_EQ(course.status, 200);
  EXPECT_TRUE(course.body.contains("studyJourneyReady"));

  for (const char* path : {"/web-unified/mock-exam/missing.html", "/web-unified/mock-exam/%2E%2E%2Fsecret",
                           "/web-unified/..%2Fdev_server.cpp"}) {
    EXPECT_EQ(devPageFetch(origin + path).status, 404) << path;
  }
}

TEST(DevServerWebPagesTest, WithoutATlsPortThereIsNoTlsListener) {
  QTemporaryDir data;
  DevServer::Options options;
  options.port = 0;
  options.dataDir = data.path();
  options.log = [](const QString&) {};
  DevServer server(options);
  ASSERT_TRUE(server.start());
  EXPECT_EQ(server.tlsPort(), 0);
}

}  // namespace
}  // namespace pellbrook::devserver
