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
#include "core/config/build_settings.h"
#include "data/areas/study_journey/journey_courses.h"
#include "dev_server.h"
#include "ui/pages/chapter_list/chapter_tutorial.h"
#include "ui/pages/home/home_entries.h"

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

// A server on free ports over `data`, logging nothing; with TLS, its pages too.
DevServer::Options quietOptions(const QTemporaryDir& data, bool withTls) {
  DevServer::Options options;
  options.port = 0;
  if (withTls) options.tlsPort = 0;
  options.dataDir = data.path();
  options.log = [](const QString&) {};
  return options;
}

TEST(DevServerWebPagesTest, TheExamPageIsServedOverTlsAndNothingOutsideItsFolder) {
  QTemporaryDir data;
  DevServer server(quietOptions(data, /*withTls=*/true));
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

// The app opens these on the maker's file server and tutorial site;
// start_app.sh points those hosts at the dev server, so each must be there,
// without a token, for its page to be usable.
TEST(DevServerWebPagesTest, EveryHostedPageTheAppOpensIsServed) {
  QTemporaryDir data;
  DevServer server(quietOptions(data, /*withTls=*/true));
  ASSERT_TRUE(server.start());
  const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(server.tlsPort());

  const struct {
    QString address;
    QByteArray title;
  } pages[] = {
      {QString::fromUtf8(build::kCustomerServiceUrl), "<title>客服中心</title>"},
      {animatedLearningAddress(), "<title>动画学习</title>"},
      {studyJourneyBaseAddress(), "<title>一文学完</title>"},
      {chapterTutorialUrl(QStringLiteral("1.2 存储系统 与 Cache")), "<title>章节教程</title>"},
  };
  for (const auto& page : pages) {
    const DevPageFetched fetched = devPageFetch(origin + QUrl(page.address).path());
    EXPECT_EQ(fetched.status, 200) << page.address.toStdString();
    EXPECT_EQ(fetched.contentType, "text/html; charset=utf-8") << page.address.toStdString();
    EXPECT_TRUE(fetched.body.contains(page.title)) << page.address.toStdString();
  }
  // Only a tutorial's name is open at the root; anything else there still needs a token.
  for (const char* path : {"/notes", "/.html"}) {
    EXPECT_NE(devPageFetch(origin + path).status, 200) << path;
  }
}

TEST(DevServerWebPagesTest, WithoutATlsPortThereIsNoTlsListener) {
  QTemporaryDir data;
  DevServer server(quietOptions(data, /*withTls=*/false));
  ASSERT_TRUE(server.start());
  EXPECT_EQ(server.tlsPort(), 0);
}

}  // namespace
}  // namespace pellbrook::devserver
