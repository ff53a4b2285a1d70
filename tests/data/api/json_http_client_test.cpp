/*
 * Runs the HTTP client against a local server and pins where an answer ends and a failure begins.
 * A reply with any status is returned with its body, which is parsed only on request; a timeout, a
 * refused connection or a cancellation is thrown as an ApiError of the matching kind. The fixture
 * starts a new server with its routes for each test.
 */
#include "data/api/json_http_client.h"

#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "api_server_kit/api_http_server.h"
#include "core/errors/api_error.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using namespace std::chrono_literals;

class JsonHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port; url() then builds on the address the server
    // reports.
    ASSERT_TRUE(server.listen(0));
    server.route("GET", "/v1/answer",
                 [](const apiserver::ServerRequest&) { return apiserver::ServerReply::plain(Json{{"ok", true}}, 418); });
    server.route("GET", "/v1/text",
                 [](const apiserver::ServerRequest&) { return apiserver::ServerReply::bytes("not json", 200); });
    // The 5 s delay outlasts the short limits and the 100 ms cancellation used below, yet ends
    // before the 10 s wait in failureOf, so a limit that did not work would show as an answer.
    server.route("GET", "/v1/slow", [](const apiserver::ServerRequest&) {
      return apiserver::ServerReply::plain(Json::object()).delayed(5000);
    });
    server.route("POST", "/v1/echo",
                 [](const apiserver::ServerRequest& request) { return apiserver::ServerReply::bytes(request.rawBody); });
  }
  QUrl url(const char* path) const { return QUrl(server.baseUrl() + QLatin1String(path)); }
  // The kind of the ApiError `request` ends in, or none when it was answered.
  std::optional<ApiError::Kind> failureOf(JsonHttpClient& client, JsonHttpRequest request) {
    try {
      test::waitFor(client.send(std::move(request)), 10s);
    } catch (const ApiError& error) {
      return error.kind();
    }
    return std::nullopt;
  }

  apiserver::ApiHttpServer server;
};

TEST_F(JsonHttpClientTest, AnyStatusIsAnAnswerAndItsBodyIsJsonOnlyWhenItReadsAsJson) {
  JsonHttpClient client;
  const JsonHttpReply answer = test::waitFor(client.send(JsonHttpRequest::json(QStringLiteral("GET"), url("/v1/answer"))));
  EXPECT_EQ(answer.status, 418);
  ASSERT_TRUE(answer.json());
  EXPECT_EQ((*answer.json())["ok"], true);

  const JsonHttpReply text = test::waitFor(client.send(JsonHttpRequest::json(QStringLiteral("GET"), url("/v1/text"))));
  EXPECT_EQ(text.body, QByteArray("not json"));
  EXPECT_FALSE(text.json());

  const Json body{{"k", "值"}};
  const JsonHttpReply echoed =
      test::waitFor(client.send(JsonHttpRequest::json(QStringLiteral("POST"), url("/v1/echo"), body)));
  EXPECT_EQ(echoed.json(), std::optional<Json>(body));
}

TEST_F(JsonHttpClientTest, EveryWayOfGettingNoAnswerIsAnApiErrorOfItsKind) {
  // Listening and closing again yields a port that was just free, so a connection to it is
  // refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QUrl refused(QStringLiteral("http://127.0.0.1:%1/v1/answer").arg(closed.serverPort()));
  closed.close();

  JsonHttpClient quick(JsonHttpClient::Limits{2000ms, 300ms});
  EXPECT_EQ(failureOf(quick, JsonHttpRequest::json(QStringLiteral("GET"), url("/v1/slow"))),
            ApiError::Kind::ReceiveTimeout);
  EXPECT_EQ(failureOf(quick, JsonHttpRequest::json(QStringLiteral("GET"), refused)), ApiError::Kind::ConnectionError);

  JsonHttpClient client;
  Cancellation cancellation;
  JsonHttpRequest cancelled = JsonHttpRequest::json(QStringLiteral("GET"), url("/v1/slow"));
  cancelled.cancellation = cancellation;
  // The lambda and the request hold separate copies of the cancellation, so this works only
  // because copies share their state.
  QTimer::singleShot(100ms, [cancellation]() mutable { cancellation.cancel(); });
  EXPECT_EQ(failureOf(client, std::move(cancelled)), ApiError::Kind::Cancel);

  // A closed client ends new requests as cancelled, even for a route that answers at once.
  client.close();
  EXPECT_EQ(failureOf(client, JsonHttpRequest::json(QStringLiteral("GET"), url("/v1/answer"))), ApiError::Kind::Cancel);
}

}  // namespace
}  // namespace pellbrook
