/*
 * Checks how question pictures get from a URL or data URI to something a view can show. The
 * fixture runs a local server whose paths each provoke one outcome, and points the shared pipeline
 * at a client with short timeouts. The tests climb layer by layer: the HTTP client, the byte
 * loader, header and pixel decoding, the caching pipeline, and last the state object behind a
 * view. Server request counts show whether a download was shared or repeated, and captured log
 * lines show what a failure reported.
 */
#include "ui/widgets/common/question_image_loader.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "support/static_file_server.h"
#include "support/wait.h"
#include "ui/widgets/common/question_image_picture.h"
#include "ui/widgets/common/question_image_state.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using namespace std::chrono_literals;

// The buffer writes straight into bytes, so the PNG is complete once save returns. Width over
// height gives the ratio the tests expect: 40 by 20 is 2.0.
QByteArray pngBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QString dataUri(const QByteArray& bytes) {
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// A picture server on 127.0.0.1 and a fresh pipeline whose client gives up fast.
class QuestionImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture = pngBytes(40, 20);
    // The handler reads picture at request time, so it is filled before the server starts. Paths
    // without a rule fall through to the 404, which is how /missing.png fails.
    server.setHandler([this](const test::StaticFileRequest& r) -> test::StaticFileResponse {
      if (r.target == "/a.png") return {.status = 200, .body = picture};
      if (r.target == "/moved.png") return test::StaticFileResponse{.status = 302}.withHeader("Location", "/a.png");
      if (r.target == "/empty.png") return {.status = 200};
      if (r.target == "/silent.png") return {.silent = true};
      // Ten bytes of the body go out and the connection then stays open, so the client meets a
      // timeout in the middle of a body instead of a closed connection.
      if (r.target == "/stalled.png") return {.status = 200, .body = picture, .cutAfter = 10, .holdOpen = true};
      return {.status = 404, .body = "missing"};
    });
    ASSERT_TRUE(server.listen());
    // Both limits are far below the 5 s the failure tests wait, so the client's own timeout ends
    // the wait first.
    client = std::make_shared<QuestionImageHttpClient>(QuestionImageHttpClient::Options{300ms, 300ms});
    // The pipeline is one shared instance; without the reset, pictures cached by an earlier test
    // would upset the request counts.
    QuestionImagePipeline::resetForTesting(client);
    LogUtils::setSinkForTesting([this](const QString& line) { logLines << line; });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to go before the fixture is destroyed.
    LogUtils::setSinkForTesting(nullptr);
    QuestionImagePipeline::resetForTesting();
  }
  QString url(const char* path) const { return QString::fromLatin1(server.origin() + path); }
  // Counts over the whole test, since the server's list is not cleared between steps.
  int requestsFor(const QByteArray& path) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.target == path ? 1 : 0;
    return n;
  }
  bool logged(const QString& text) const {
    for (const auto& line : logLines) {
      if (line.contains(text)) return true;
    }
    return false;
  }

  QByteArray picture;
  test::StaticFileServer server;
  std::shared_ptr<QuestionImageHttpClient> client;
  QStringList logLines;
};

TEST_F(QuestionImageTest, HttpClientAcceptsOnly200To399AndTimesOut) {
  EXPECT_EQ(test::waitFor(client->get(url("/a.png"))), picture);
  // A 302 lies inside the accepted range, yet the result must be the picture behind Location, not
  // the redirect's own body.
  EXPECT_EQ(test::waitFor(client->get(url("/moved.png"))), picture) << "a redirect is followed";

  struct Failure {
    const char* path;
    ApiError::Kind kind;
    std::optional<int> status;
  };
  // A status is expected only for the 404. The stalled reply does begin with a 200, but a timeout
  // still carries no status code.
  for (const Failure& f : {Failure{"/missing.png", ApiError::Kind::BadResponse, 404},
                           Failure{"/silent.png", ApiError::Kind::ReceiveTimeout, std::nullopt},
                           Failure{"/stalled.png", ApiError::Kind::ReceiveTimeout, std::nullopt}}) {
    try {
      test::waitFor(client->get(url(f.path)), 5s);
      // ADD_FAILURE records the failure without throwing, so the catch below cannot swallow it.
      ADD_FAILURE() << f.path << " succeeded";
    } catch (const ApiError& e) {
      EXPECT_EQ(e.kind(), f.kind) << f.path;
      EXPECT_EQ(e.statusCode(), f.status) << f.path;
    }
  }
}

TEST_F(QuestionImageTest, NothingListeningIsAConnectionFailure) {
  QTcpServer probe;
  // Port 0 lets the system pick a free port. Closing the probe leaves a port number where nothing
  // listens, so the connection is refused.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/a.png").arg(probe.serverPort());
  probe.close();
  try {
    test::waitFor(client->get(deadUrl), 5s);
    ADD_FAILURE() << "a closed port answered";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.kind(), ApiError::Kind::ConnectionError);
  }
}

TEST_F(QuestionImageTest, DataUrisNeedBase64) {
  EXPECT_EQ(test::waitFor(loadQuestionImageBytes(dataUri(picture), *client)), picture);
  try {
    // This URI is well formed but has no ;base64 mark, and it is refused with a message meant for
    // the user.
    test::waitFor(loadQuestionImageBytes(QStringLiteral("data:image/svg+xml,<svg></svg>"), *client));
    ADD_FAILURE() << "an SVG text URI loaded";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("不支持的内嵌图片格式"));
  }
  // The mark is there but @ is outside the base64 alphabet, so decoding must fail and not yield
  // empty bytes.
  EXPECT_THROW(test::waitFor(loadQuestionImageBytes(QStringLiteral("data:image/png;base64,@@@"), *client)),
               AppError);
  // Covers all three loads above: a data URI, good or bad, never reaches the network.
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(QuestionImageTest, AspectRatioFromTheHeaderOnly) {
  EXPECT_EQ(decodeQuestionImageAspectRatio(pngBytes(40, 20)), 2.0);
  EXPECT_EQ(decodeQuestionImageAspectRatio(pngBytes(1000, 10)), std::nullopt) << "ratio 100 is not valid";
  EXPECT_EQ(decodeQuestionImageAspectRatio("not a picture"), std::nullopt);
  // The log collects over the whole test, so this shows that at least one of the calls above
  // reported its failure.
  EXPECT_TRUE(logged(QStringLiteral("读取题目图片尺寸失败: ")));
}

TEST(QuestionImageDecodeWidthTest, DevicePixelsCappedAt2048) {
  // Logical width times device pixel ratio: 400 * 1.5 = 600, while 2000 * 2 = 4000 is cut to 2048.
  // A width of 0.2 is raised to 1, 333.3 becomes 333, and an infinite width gives no width at all.
  EXPECT_EQ(questionImageDecodeWidth(400, 1.5), 600);
  EXPECT_EQ(questionImageDecodeWidth(2000, 2), 2048);
  EXPECT_EQ(questionImageDecodeWidth(0.2, 1), 1);
  EXPECT_EQ(questionImageDecodeWidth(333.3, 1), 333);
  EXPECT_EQ(questionImageDecodeWidth(std::numeric_limits<double>::infinity(), 1), std::nullopt);

  // Decoding to a width also enlarges and keeps the ratio: 600 / 40 = 15, so the height is 20 * 15
  // = 300.
  const QImage decoded = QuestionImagePicture::decode(pngBytes(40, 20), 600);
  EXPECT_EQ(decoded.size(), QSize(600, 300));
  EXPECT_EQ(QuestionImagePicture::decode(pngBytes(40, 20), std::nullopt).size(), QSize(40, 20));
  EXPECT_TRUE(QuestionImagePicture::decode("junk", 100).isNull());
}

TEST_F(QuestionImageTest, ViewsOfOneSourceShareOneDownloadAndAFailureIsRetried) {
  auto& pipeline = QuestionImagePipeline::instance();
  // Both calls come before the event loop runs again, so the second finds the first still pending
  // and gets the same load.
  auto first = pipeline.loadImageData(url("/a.png"));
  auto second = pipeline.loadImageData(url("/a.png"));
  EXPECT_EQ(first, second);
  ASSERT_TRUE(test::waitUntil([&] { return first->status() != QuestionImageLoad::Status::Pending; }));
  EXPECT_EQ(first->status(), QuestionImageLoad::Status::Ready);
  EXPECT_EQ(requestsFor("/a.png"), 1);
  EXPECT_EQ(pipeline.loadedImage(url("/a.png"))->bytes, picture);
  // Nobody asked for the ratio; loading the bytes recorded it as well.
  EXPECT_EQ(pipeline.cachedAspectRatio(url("/a.png")), 2.0);

  auto failed = pipeline.loadImageData(url("/missing.png"));
  ASSERT_TRUE(test::waitUntil([&] { return failed->status() != QuestionImageLoad::Status::Pending; }));
  EXPECT_EQ(failed->status(), QuestionImageLoad::Status::Failed);
  EXPECT_TRUE(failed->errorText().contains(QStringLiteral("404"))) << failed->errorText().toStdString();
  // A failed load leaves the cache, so the next call for the URL starts a new load and a second
  // request. A cached failure would keep the picture broken.
  EXPECT_FALSE(pipeline.futureCache().contains(url("/missing.png")));
  auto again = pipeline.loadImageData(url("/missing.png"));
  EXPECT_NE(again, failed);
  ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/missing.png") == 2; }));
}

TEST_F(QuestionImageTest, CachesEvictTheLeastRecentlyUsed) {
  auto& pipeline = QuestionImagePipeline::instance();
  // Distinct data URIs of the same picture: no network, loaded at once.
  const auto source = [&](int i) {
    // The v parameter changes the cache key while the payload stays the same.
    return QStringLiteral("data:image/png;v=%1;base64,").arg(i) + QString::fromLatin1(picture.toBase64());
  };
  for (int i = 0; i < 36; ++i) pipeline.loadImageData(source(i));
  ASSERT_TRUE(pipeline.loadedImage(source(0)));  // a use: source 1 is now the oldest
  // The use above went to the loaded cache; this one refreshes source 0 in the future cache, as
  // both are checked below. Source 36 is then the 37th entry and pushes out source 1.
  pipeline.loadImageData(source(0));
  pipeline.loadImageData(source(36));
  EXPECT_EQ(pipeline.futureCache().size(), 36u);
  EXPECT_FALSE(pipeline.futureCache().contains(source(1)));
  EXPECT_TRUE(pipeline.futureCache().contains(source(0)));
  EXPECT_EQ(pipeline.loadedCache().size(), 36u);
  EXPECT_FALSE(pipeline.loadedCache().contains(source(1)));
  EXPECT_TRUE(pipeline.loadedCache().contains(source(0)));

  // 256 new keys fill this cache to its limit, so ratios left by the loads above are already
  // pushed out. Reading "0" makes "1" the oldest, and "new" evicts it.
  for (int i = 0; i < 256; ++i) pipeline.rememberAspectRatio(QString::number(i), 1.0);
  ASSERT_TRUE(pipeline.cachedAspectRatio(QStringLiteral("0")));
  pipeline.rememberAspectRatio(QStringLiteral("new"), 1.0);
  EXPECT_EQ(pipeline.aspectRatioCache().size(), 256u);
  EXPECT_FALSE(pipeline.aspectRatioCache().contains(QStringLiteral("1")));
  EXPECT_TRUE(pipeline.aspectRatioCache().contains(QStringLiteral("0")));
}

TEST_F(QuestionImageTest, ImageStateFrameRatioAndFailure) {
  // Follows the order in which the QML engine builds an object: classBegin, then the properties,
  // then componentComplete.
  const auto make = [](const QString& source, qreal declared) {
    auto state = std::make_unique<QuestionImageState>();
    state->classBegin();
    state->setSource(source);
    state->setDeclaredAspectRatio(declared);
    state->componentComplete();
    return state;
  };
  // Declared wins; while loading with nothing known, 4:3.
  auto declared = make(url("/a.png"), 3.0);
  // Read before the event loop runs, so the reply cannot have arrived yet.
  EXPECT_EQ(declared->status(), QuestionImageState::Status::Loading);
  EXPECT_DOUBLE_EQ(declared->frameRatio(), 3.0);
  auto plain = make(url("/a.png"), 0);
  EXPECT_DOUBLE_EQ(plain->frameRatio(), 4.0 / 3.0);
  ASSERT_TRUE(test::waitUntil([&] { return plain->status() == QuestionImageState::Status::Ready; }));
  EXPECT_DOUBLE_EQ(plain->frameRatio(), 2.0);
  // Two state objects on one source still cost one download.
  EXPECT_EQ(requestsFor("/a.png"), 1);

  // Seen before: the first frame already has the picture and its ratio.
  auto later = make(url("/a.png"), 0);
  // There is no wait between make and these checks; the picture has to come from the cache while
  // the object is being completed.
  EXPECT_EQ(later->status(), QuestionImageState::Status::Ready);
  EXPECT_DOUBLE_EQ(later->frameRatio(), 2.0);
  EXPECT_EQ(later->bytes(), picture);

  // /empty.png answers 200 with no body, and that must end as a failure just like the 404.
  for (const char* path : {"/missing.png", "/empty.png"}) {
    // Without this the second path could pass on log lines written for the first.
    logLines.clear();
    auto failing = make(url(path), 0);
    failing->setAlt(QString());
    ASSERT_TRUE(test::waitUntil([&] { return failing->status() == QuestionImageState::Status::Failed; })) << path;
    EXPECT_EQ(failing->failureText(), QStringLiteral("图片加载失败"));
    EXPECT_TRUE(logged(QStringLiteral("HTML 图片加载失败: ") + url(path))) << path;
    EXPECT_TRUE(logged(QStringLiteral("HTML 图片错误: "))) << path;
    // With an empty alt the general text stands in; a new alt replaces it at once, without another
    // load.
    failing->setAlt(QStringLiteral("电路图"));
    EXPECT_EQ(failing->failureText(), QStringLiteral("电路图"));
  }
}

}  // namespace
}  // namespace pellbrook
