/*
 * Checks the API test server from the client's end and from a bare socket. The fixture-based tests
 * send ids through the real client and see which route answered and what ":id" held, so the
 * client's escaping and the server's splitting are tested as a pair. The last test builds its own
 * server and sends raw bytes that a proper client would not produce, then makes sure an ordinary
 * request still gets through.
 */
#include "api_server_kit/api_http_server.h"

#include <gtest/gtest.h>

#include "data/api/endpoint_service.h"
#include "support/api_test_fixture.h"
#include "support/raw_http.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

// Each route answers with its own label and the id it was given, so a test can tell a wrong route
// from a wrongly decoded id. The token check is off because only routing matters here.
class ApiHttpServerRoutesTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    server->setRequireAuth(false);
    // The inner lambda copies the pointer to a string literal, which lives for the whole run, so
    // handlers may outlast SetUp.
    const auto answer = [](const char* route) {
      return [route](const RecordedRequest& request) {
        return ScriptedReply::ok(Json{{"route", route}, {"id", request.param(QStringLiteral("id")).toStdString()}});
      };
    };
    server->on(QStringLiteral("GET"), QStringLiteral("/v1/exams/detail-optimized/:id"), answer("detail"));
    server->on(QStringLiteral("GET"), QStringLiteral("/v1/exams/detail-optimized/:id/secret"), answer("secret"));
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/comments/:id/replies"), answer("replies"));
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/comments/:id/delete"), answer("delete"));
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/comments/List"), answer("list"));
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/comments/:id"), answer("comment"));
  }
};

// Sent unescaped, "e1/secret" would reach the "secret" route instead of "detail". "%2F" guards
// against decoding twice: it travels as "%252F", one decoding gives back "%2F", and a second would
// turn it into a slash.
TEST_F(ApiHttpServerRoutesTest, AnIdStaysOneSegmentWhateverItHolds) {
  const std::vector<QString> ids = {
      QStringLiteral("e1"),   QStringLiteral("e1/secret"), QStringLiteral("../List"), QStringLiteral("a?b=c"),
      QStringLiteral("50%"),  QStringLiteral("评论 1"),     QStringLiteral("x#y"),     QStringLiteral("%2F"),
      QStringLiteral("..."),
  };  // "." and ".." never leave the client (pathSegment refuses them)
  for (const QString& id : ids) {
    const Json detail =
        test::waitFor(client->get(QStringLiteral("/v1/exams/detail-optimized/") + pathSegment(id))).data;
    EXPECT_EQ(detail["route"], "detail") << id.toStdString();
    EXPECT_EQ(detail["id"], id.toStdString());
    const Json reply =
        test::waitFor(client->post(QStringLiteral("/v1/comments/") + pathSegment(id) + QStringLiteral("/replies"),
                                   Json{{"content", "c"}}))
            .data;
    EXPECT_EQ(reply["route"], "replies") << id.toStdString();
    EXPECT_EQ(reply["id"], id.toStdString());
  }
}

TEST_F(ApiHttpServerRoutesTest, LiteralSegmentsWinAndUnsendableIdsAreRefused) {
  // "List" fits both the literal route and "/v1/comments/:id", and the literal one must win; "c7"
  // fits only the latter. Below, "List" followed by "delete" is an ordinary id again, because the
  // literal route has no further segment.
  EXPECT_EQ(test::waitFor(client->post(QStringLiteral("/v1/comments/List"), Json::object())).data["route"], "list");
  EXPECT_EQ(test::waitFor(client->post(QStringLiteral("/v1/comments/c7"), Json::object())).data["route"], "comment");
  EXPECT_EQ(test::waitFor(client->post(QStringLiteral("/v1/comments/List/delete"), Json::object())).data["id"],
            "List");
  // Ids a URL cannot carry as one segment never leave the client.
  server->clearRequests();
  for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
    EXPECT_THROW(pathSegment(id), AppError) << id.toStdString();
  }
  // A path with an empty segment matches no ":id" route.
  try {
    test::waitFor(client->get(QStringLiteral("/v1/exams/detail-optimized/")));
    FAIL() << "an empty id reached a route";
  } catch (const ApiError& error) {
    // A response must be there: the 404 has to come from the server, not from a client that failed
    // to send.
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->statusCode, 404);
  }
  test::waitFor(client->post(QStringLiteral("/v1/comments/c7"), Json::object()));
  const auto recorded = server->requests(QStringLiteral("/v1/comments/c7"));
  // This path was already posted to above, so the count is 1 only because the record was cleared
  // in between.
  ASSERT_EQ(recorded.size(), 1);
  EXPECT_EQ(recorded.first().param(QStringLiteral("id")), QStringLiteral("c7"));
}

TEST(ApiHttpServerTest, RefusesHostileRequestsAndStaysUp) {
  apiserver::ApiHttpServer server;
  int handled = 0;
  server.route(QStringLiteral("POST"), QStringLiteral("/v1/echo"), [&](const apiserver::ServerRequest& request) {
    ++handled;
    return apiserver::ServerReply::plain(request.body);
  });
  bool gateAsked = false;
  // Returning nullopt lets the request through, so this gate only notes that it was asked.
  server.setGate([&](const apiserver::ServerRequest&) -> std::optional<apiserver::ServerReply> {
    gateAsked = true;
    return std::nullopt;
  });
  server.setIdleTimeout(100);
  ASSERT_TRUE(server.listen(0));

  const test::RawHttpReply bomb = test::sendRawHttp(server.port(), test::rawPost("/qlv4/v1/echo", test::nestingBomb()));
  EXPECT_EQ(bomb.status, 400);
  EXPECT_FALSE(gateAsked);  // refused before the token check
  EXPECT_EQ(handled, 0);

  // A client that opens a connection and says nothing (or half a head) is cut off.
  for (const QByteArray& silence : {QByteArray(), QByteArray("POST /qlv4/v1/echo HTTP/1.1\r\nContent-Le")}) {
    const test::RawHttpReply idle = test::sendRawHttp(server.port(), silence);
    // The connection ends without any status having been read, not with an error reply.
    EXPECT_TRUE(idle.closed);
    EXPECT_EQ(idle.status, 0);
  }

  const test::RawHttpReply echo = test::sendRawHttp(server.port(), test::rawPost("/qlv4/v1/echo", R"({"still":"up"})"));
  EXPECT_EQ(echo.status, 200);
  EXPECT_EQ(echo.body, QByteArray(R"({"still":"up"})"));
  // Only the well-formed request reached the handler; the nested body and the two silent
  // connections did not.
  EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace pellbrook
