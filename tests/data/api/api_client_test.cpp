/*
 * Drives the API client against a scripted local server and checks the path of a request: finding
 * or renewing a token, encrypting the body, sending, and then decoding the reply or raising an
 * ApiError. Most tests plant tokens in the app's secure store, choose how the server behaves, run
 * the request to its end with waitFor, and then compare what the server recorded with what is
 * stored. Tokens, recorded requests and auth events are shared state of the fixture, so tests that
 * loop over cases clear what they count. The request counts matter as much as the replies, because
 * they show whether logins, refreshes and resends were shared or repeated.
 */
#include "data/api/api_client.h"

#include <gtest/gtest.h>

#include "data/storage/secure_storage_service.h"
#include "api_server_kit/api_protocol.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using test::ScriptedReply;

// Json built from a string literal is a string value that holds JSON text; it is not parsed into
// an object. The client therefore has to parse the opened payload once more.
ScriptedReply sealedText() {
  ScriptedReply reply;
  reply.json = Json(R"({"code":0,"msg":"m","data":"x"})");
  return reply;
}

class ApiClientTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    server->on(QStringLiteral("GET"), QStringLiteral("/v1/items"),
               [](const test::RecordedRequest&) { return ScriptedReply::ok(Json{{"list", {1, 2}}, {"total", 2}}); });
    // Returns the decrypted body, so a test can check that what it posted survived encryption.
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/items"),
               [](const test::RecordedRequest& r) { return ScriptedReply::ok(Json{{"echo", r.body}}); });
  }
};

TEST_F(ApiClientTest, ConcurrentRequestsWithoutTokenShareOneGuestLogin) {
  std::vector<QCoro::Task<ApiResponse>> tasks;
  // All ten requests are started before any of them is waited for, so they find the token missing
  // at the same time.
  for (int i = 0; i < 10; ++i) tasks.push_back(client->get(QStringLiteral("/v1/items")));
  const auto replies = test::waitFor(whenAll(std::move(tasks)));

  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/guest")), 1);
  const auto token = storedAccessToken();
  ASSERT_TRUE(token);
  const auto sent = server->requests(QStringLiteral("/v1/items"));
  ASSERT_EQ(sent.size(), 10);
  // The requests that did not start the login must have waited for it, since they carry the token
  // it stored.
  for (const auto& request : sent) EXPECT_EQ(request.bearerToken(), *token);
  for (const auto& reply : replies) EXPECT_EQ(reply.data["total"], 2);
  EXPECT_TRUE(test::waitFor(SecureStorageService::isGuest()));
  const auto guest = server->requests(QStringLiteral("/v1/auth/guest")).first();
  EXPECT_TRUE(guest.encrypted);
  EXPECT_EQ(guest.body["ClientType"], "APP");
  EXPECT_EQ(guest.body["DeviceId"].get<std::string>().size(), 32u);
}

TEST_F(ApiClientTest, SignedInUserWithoutTokenGoesWithoutOne) {
  cacheSignedInUser();
  // The request carries no token, so the server must not insist on one. A remembered user is not
  // quietly turned into a guest.
  server->setRequireAuth(false);
  test::waitFor(client->get(QStringLiteral("/v1/items")));
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/guest")), 0);
  EXPECT_FALSE(server->requests(QStringLiteral("/v1/items")).first().hasHeader(QStringLiteral("Authorization")));
}

TEST_F(ApiClientTest, GuestLoginFailureFailsTheRequestAndIsTriedAgainLater) {
  server->replyJson(QStringLiteral("POST"), QStringLiteral("/v1/auth/guest"), Json{{"code", 500}, {"msg", "x"}}, 500);
  try {
    test::waitFor(client->get(QStringLiteral("/v1/items")));
    FAIL() << "the request should fail";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("游客登录失败，无法访问服务器"));
    EXPECT_EQ(e.kind(), ApiError::Kind::Unknown);
  }
  EXPECT_FALSE(storedAccessToken());
  // The failed login is not remembered: this request tries again, which makes two logins, and
  // still no call reaches the items route.
  EXPECT_THROW(test::waitFor(client->get(QStringLiteral("/v1/items"))), ApiError);
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/guest")), 2);
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/items")), 0);
}

TEST_F(ApiClientTest, TokenIsRefreshedWhenUnderTwoMinutesRemain) {
  struct Case {
    const char* name;
    qint64 secondsLeft;
    bool refreshed;
  };
  // The limit is strict: 119 seconds left triggers a refresh and 120 does not.
  for (const Case& c : {Case{"119 s", 119, true}, Case{"120 s", 120, false}, Case{"expired", -5, true},
                        Case{"an hour", 3600, false}}) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's requests, so the counts and first() below refer to this case
    // alone.
    server->clearRequests();
    const auto tokens = server->issueTokens(nowSeconds() + c.secondsLeft);
    storeTokens(tokens, true);
    test::waitFor(client->get(QStringLiteral("/v1/items")));
    EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), c.refreshed ? 1 : 0);
    const QString sent = server->requests(QStringLiteral("/v1/items")).first().bearerToken();
    // One check for both outcomes: the original token is sent exactly when no refresh was
    // expected.
    EXPECT_EQ(sent == tokens.accessToken, !c.refreshed);
    EXPECT_EQ(sent, *storedAccessToken());
  }
  // Two of the four cases refresh, the one with 119 seconds and the expired one, and each raises
  // one event.
  EXPECT_EQ(authEvents, QStringList({QStringLiteral("refresh_success"), QStringLiteral("refresh_success")}));
  EXPECT_EQ(test::waitFor(SecureStorageService::getVer()), 7);
}

TEST(ApiClientTokenExpiryTest, ReadsTheExpiryClaim) {
  // A fixed time in milliseconds, passed in so that the result does not depend on the clock. The
  // exp claim counts seconds, hence the division by 1000 below.
  const qint64 now = 1'800'000'000'000;
  const auto jwt = [](const QByteArray& payload) { return protocol::jwtAroundPayload(payload); };
  struct Case {
    const char* name;
    QString token;
    bool expiring;
  };
  // A token without a usable claim (not three parts, a payload that is no map, exp absent or null)
  // counts as not expiring. A payload that cannot be decoded, or an exp that is no valid integer,
  // counts as expiring, even though 1800000999.5 lies well ahead of now.
  const Case cases[] = {
      {"119 s", protocol::makeJwt(now / 1000 + 119), true},
      {"120 s", protocol::makeJwt(now / 1000 + 120), false},
      {"expired", protocol::makeJwt(now / 1000 - 1), true},
      {"not three parts", QStringLiteral("abc.def"), false},
      {"exp not an integer", jwt(R"({"exp":1800000999.5})"), true},
      {"no exp", jwt(R"({"sub":"x"})"), false},
      {"null exp", jwt(R"({"exp":null})"), false},
      {"not a map", jwt(R"([1,2])"), false},
      {"not JSON", jwt("nope"), true},
      {"bad Base64", QStringLiteral("a.%%%.c"), true},
      {"exp out of range", jwt(R"({"exp":99999999999999999999})"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApiClient::isTokenExpiringSoon(c.token, now), c.expiring);
  }
}

TEST_F(ApiClientTest, ConcurrentExpiredRepliesShareOneRefreshAndResendEach) {
  storeTokens(server->issueTokens(), true);
  // The server now turns the stored token down with an expired reply, so the refresh starts from
  // the replies and not from a check before sending.
  server->expireAccessTokens();
  std::vector<QCoro::Task<ApiResponse>> tasks;
  for (int i = 0; i < 3; ++i) tasks.push_back(client->get(QStringLiteral("/v1/items")));
  const auto replies = test::waitFor(whenAll(std::move(tasks)));

  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 1);
  // Three first attempts and three resends.
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/items")), 6);
  const auto fresh = *storedAccessToken();
  const auto sent = server->requests(QStringLiteral("/v1/items"));
  // The other three are the first attempts, which went out with the old token.
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const auto& r) { return r.bearerToken() == fresh; }), 3);
  for (const auto& reply : replies) EXPECT_EQ(reply.data["success"], true);
}

TEST_F(ApiClientTest, RequestStartedDuringARefreshWaitsForIt) {
  const auto tokens = server->issueTokens();
  storeTokens(tokens, true);
  // Captured by reference in the handler below, so that only the first call to that route is
  // turned down.
  bool expired = false;
  server->on(QStringLiteral("GET"), QStringLiteral("/v1/expired-once"), [&](const test::RecordedRequest&) {
    if (expired) return ScriptedReply::ok();
    expired = true;
    return ScriptedReply::authError(QStringLiteral("access_expired"));
  });
  // Replaces the refresh route with one that answers after 200 ms, leaving time to start a second
  // request meanwhile.
  server->on(QStringLiteral("POST"), QStringLiteral("/v1/auth/refresh"), [this](const test::RecordedRequest&) {
    const auto fresh = server->issueTokens();
    return ScriptedReply::ok(Json{{"access_token", fresh.accessToken.toStdString()},
                                  {"refresh_token", fresh.refreshToken.toStdString()}})
        .delayed(200);
  });
  // The first request's 401 starts a refresh that the server holds for a while.
  auto first = client->get(QStringLiteral("/v1/expired-once"));
  // Once the refresh has reached the server it is certainly under way, so the second request
  // cannot start too early.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(QStringLiteral("/v1/auth/refresh")) == 1; }));
  ASSERT_TRUE(client->authOperationInFlight());
  // The old token is still in the store at this point; sending the new one proves that this
  // request waited.
  auto second = client->get(QStringLiteral("/v1/items"));
  test::waitFor(std::move(first));
  test::waitFor(std::move(second));
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 1);
  const QString fresh = *storedAccessToken();
  EXPECT_NE(fresh, tokens.accessToken);
  EXPECT_EQ(server->requests(QStringLiteral("/v1/items")).first().bearerToken(), fresh);
}

TEST_F(ApiClientTest, SignedInSessionWithoutRefreshTokenEndsWhenARefreshIsDue) {
  cacheSignedInUser();
  // Thirty seconds left makes a refresh due, and just the access token is saved below, so there is
  // nothing to refresh with.
  const auto tokens = server->issueTokens(nowSeconds() + 30);
  test::waitFor(SecureStorageService::saveAccessToken(tokens.accessToken));
  EXPECT_THROW(test::waitFor(client->get(QStringLiteral("/v1/items"))), ApiError);
  EXPECT_EQ(authEvents, QStringList{QStringLiteral("session_revoked")});
  EXPECT_FALSE(storedAccessToken());
  // The session is ended on the client's side, without asking the server.
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 0);
}

TEST_F(ApiClientTest, RetriedRequestIsEncryptedAfreshFromThePlainBody) {
  storeTokens(server->issueTokens(), true);
  // Forces a 401 on the first attempt, so that the body has to be sent a second time.
  server->expireAccessTokens();
  const Json body = {{"QuestionId", 42}, {"Answer", "B"}};
  const auto reply = test::waitFor(client->post(QStringLiteral("/v1/items"), body));
  EXPECT_EQ(reply.data["echo"], body);
  const auto sent = server->requests(QStringLiteral("/v1/items"));
  ASSERT_EQ(sent.size(), 2);
  for (const auto& request : sent) {
    EXPECT_TRUE(request.encrypted);
    // Decrypting gives the original body both times. Had the resend started from the encrypted
    // form, the second request would hold an envelope inside an envelope.
    EXPECT_EQ(request.body, body);
  }
  // The same plain body gives different bytes, so the first ciphertext was not reused.
  EXPECT_NE(sent[0].rawBody, sent[1].rawBody);
  EXPECT_NE(sent[0].bearerToken(), sent[1].bearerToken());
}

TEST_F(ApiClientTest, ExpiredReplyToARetriedRequestIsNotRetriedAgain) {
  storeTokens(server->issueTokens(), true);
  // Turns down any token, fresh ones included; without a limit on retries the client would refresh
  // and resend for ever.
  server->on(QStringLiteral("GET"), QStringLiteral("/v1/always-expired"),
             [](const test::RecordedRequest&) { return ScriptedReply::authError(QStringLiteral("access_expired")); });
  try {
    test::waitFor(client->get(QStringLiteral("/v1/always-expired")));
    FAIL() << "the request should fail";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.statusCode(), 401);
  }
  // The original and one resend, with a single refresh between them.
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/always-expired")), 2);
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 1);
}

TEST_F(ApiClientTest, PublicAuthPathsCarryNoToken) {
  const auto tokens = server->issueTokens();
  // A valid token is available throughout, so a missing header is the client's choice and not a
  // lack of credentials.
  storeTokens(tokens, false);
  cacheSignedInUser();
  struct Case {
    const char* path;
    bool carriesToken;
  };
  // The user and logout paths share the /v1/auth/ prefix with the others yet do carry the token,
  // so the exemption cannot rest on the prefix alone.
  const Case cases[] = {
      {"/v1/auth/register", false},      {"/v1/auth/sms/send", false},   {"/v1/auth/code/send", false},
      {"/v1/auth/password/reset", false}, {"/v1/auth/login/phone", false}, {"/v1/auth/wechat-login", false},
      {"/v1/auth/huawei-login", false},  {"/v1/auth/user", true},        {"/v1/auth/logout", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const QString path = QString::fromLatin1(c.path);
    server->replyJson(QStringLiteral("POST"), path, protocol::envelope(nullptr));
    test::waitFor(client->post(path, Json{{"Phone", "13800000000"}}));
    const auto request = server->requests(path).first();
    EXPECT_EQ(request.hasHeader(QStringLiteral("Authorization")), c.carriesToken);
    if (c.carriesToken) {
      EXPECT_EQ(request.bearerToken(), tokens.accessToken);
    }
    // Leaving out the token does not leave out the encryption of the body.
    EXPECT_TRUE(request.encrypted);
  }
}

TEST_F(ApiClientTest, BodiesAreEncryptedOnlyWhenPresent) {
  storeTokens(server->issueTokens(), true);
  test::waitFor(client->get(QStringLiteral("/v1/items"), {{QStringLiteral("page"), QStringLiteral("2")}}));
  // No body argument at all, so nothing is sent and nothing is encrypted.
  test::waitFor(client->post(QStringLiteral("/v1/items")));
  // An empty object still counts as a body and is encrypted like any other.
  test::waitFor(client->post(QStringLiteral("/v1/items"), Json::object()));
  const auto sent = server->requests(QStringLiteral("/v1/items"));
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
  EXPECT_TRUE(sent[0].rawBody.isEmpty());
  EXPECT_TRUE(sent[1].rawBody.isEmpty());
  EXPECT_TRUE(sent[2].encrypted);
  EXPECT_EQ(sent[2].body, Json::object());
  EXPECT_EQ(Json::parse(sent[2].rawBody.toStdString())["encrypted"].get<std::string>().size(), 40u);
}

TEST_F(ApiClientTest, RepliesAreDecodedOpenedAndNormalised) {
  storeTokens(server->issueTokens(), true);
  struct Case {
    const char* name;
    ScriptedReply reply;
    Json expected;
  };
  // The expected replies show how an envelope is normalised. An object in data is also spread over
  // the top level, while a list is not. Success holds for a numeric zero, 0 or 0.0, but not for
  // the text "0". The msg field is repeated as message, and an unknown key such as extra is
  // dropped. A body that is not JSON, or an envelope that does not open, is still delivered and
  // raises no error.
  const Case cases[] = {
      {"sealed envelope", ScriptedReply::ok(Json{{"list", {1}}, {"total", 1}}),
       Json::parse(R"({"code":0,"msg":"ok","success":true,"message":"ok","data":{"list":[1],"total":1},"list":[1],"total":1})")},
      {"plain envelope, code 0.0", ScriptedReply::plain(Json::parse(R"({"code":0.0,"msg":"m","extra":1})")),
       Json::parse(R"({"code":0.0,"msg":"m","success":true,"message":"m"})")},
      {"code as text", ScriptedReply::plain(Json::parse(R"({"code":"0","msg":"m","data":[1]})")),
       Json::parse(R"({"code":"0","msg":"m","success":false,"message":"m","data":[1]})")},
      {"sealed JSON text", sealedText(),
       Json::parse(R"({"code":0,"msg":"m","success":true,"message":"m","data":"x"})")},
      {"not JSON", ScriptedReply::bytes("<html>网关错误</html>"),
       Json{{"error", "JSON parse failed"}, {"raw", "<html>网关错误</html>"}}},
      {"envelope that does not open", ScriptedReply::plain(Json{{"encrypted", "AAAA"}}), Json{{"encrypted", "AAAA"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case is captured by value, so the handler owns the reply it returns.
    server->on(QStringLiteral("GET"), QStringLiteral("/v1/case"), [c](const test::RecordedRequest&) { return c.reply; });
    const auto reply = test::waitFor(client->get(QStringLiteral("/v1/case")));
    // Compares the text because Json's own equality takes 0 and 0.0 as the same value, and the
    // code must come through as it was sent.
    EXPECT_EQ(reply.data.dump(), c.expected.dump());
  }
}

TEST_F(ApiClientTest, SignedOutReplyFiresTheHookOnceAndIsStillDelivered) {
  storeTokens(server->issueTokens(), true);
  server->replyJson(QStringLiteral("GET"), QStringLiteral("/v1/me"), protocol::envelope(Json{{"isLogin", false}}));
  // Here isLogin stands beside code instead of inside data.
  server->replyJson(QStringLiteral("GET"), QStringLiteral("/v1/top-level"),
                    Json{{"code", 0}, {"msg", "ok"}, {"isLogin", false}});
  const auto reply = test::waitFor(client->get(QStringLiteral("/v1/me")));
  EXPECT_EQ(reply.data["isLogin"], false);
  // The hook is waited for separately, as it need not have run by the time the reply is delivered.
  EXPECT_TRUE(test::waitUntil([&] { return sessionExpiredCalls > 0; }));
  test::waitFor(client->get(QStringLiteral("/v1/top-level")));  // normalisation drops the top-level key
  test::waitFor(client->get(QStringLiteral("/v1/items")));
  // Checked after two more requests, so a second call caused by either of them would show up here.
  EXPECT_EQ(sessionExpiredCalls, 1);
}

TEST_F(ApiClientTest, FailedRefreshRaisesTheServersCode) {
  struct Case {
    const char* code;
    QStringList events;
    bool authCleared;
  };
  // The three codes that end a session clear the stored tokens, and two of them are raised twice
  // on this path. With server_busy nothing is raised and the tokens stay, so a later attempt can
  // still use them.
  const Case cases[] = {
      {"invalid_refresh", {"invalid_refresh", "invalid_refresh"}, true},
      {"refresh_revoked", {"refresh_revoked"}, true},
      {"session_revoked", {"session_revoked", "session_revoked"}, true},
      {"server_busy", {}, false},
  };
  cacheSignedInUser();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    authEvents.clear();
    server->rejectRefresh(QString::fromLatin1(c.code));
    // Issued anew for each case, because the case before may have cleared the store. Thirty
    // seconds left makes the client refresh before it sends.
    storeTokens(server->issueTokens(nowSeconds() + 30), false);
    EXPECT_THROW(test::waitFor(client->get(QStringLiteral("/v1/items"))), ApiError);
    EXPECT_EQ(authEvents, c.events);
    EXPECT_EQ(storedAccessToken().has_value(), !c.authCleared);
  }
  // A failed refresh stops the request before it is sent, whichever code the server gave.
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/items")), 0);
}

TEST_F(ApiClientTest, GuestSessionFallsBackToANewGuestLoginWhenRefreshIsRejected) {
  storeTokens(server->issueTokens(nowSeconds() + 30), true);
  server->rejectRefresh(QStringLiteral("invalid_refresh"));
  // Succeeds although the refresh was rejected: the client logs in as a guest again and sends the
  // request with the new token. For a signed-in user the same rejection makes the request fail.
  test::waitFor(client->get(QStringLiteral("/v1/items")));
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/guest")), 1);
  EXPECT_EQ(server->requests(QStringLiteral("/v1/items")).first().bearerToken(), *storedAccessToken());
  EXPECT_EQ(authEvents, QStringList{QStringLiteral("invalid_refresh")});  // from the refresh's own 401
}

TEST_F(ApiClientTest, ExpiredSignedInSessionWhoseRefreshFailsEndsTheSession) {
  cacheSignedInUser();
  storeTokens(server->issueTokens(), false);
  // The token still looks valid to the client, so the request is sent first and the refresh
  // follows its 401.
  server->expireAccessTokens();
  server->rejectRefresh(QStringLiteral("refresh_revoked"));
  try {
    test::waitFor(client->get(QStringLiteral("/v1/items")));
    FAIL() << "the request should fail";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.statusCode(), 401);
    // The caller gets the error of its own request, not that of the refresh made on its behalf.
    EXPECT_EQ(e.request().path, QStringLiteral("/v1/items"));
  }
  EXPECT_FALSE(storedAccessToken());
  // Raised twice on this path, while a refresh made ahead of the request raises the same code
  // once.
  EXPECT_EQ(authEvents, QStringList({QStringLiteral("refresh_revoked"), QStringLiteral("refresh_revoked")}));
}

// An auth endpoint's own 401 is never refreshed: it raises the codes that end
// a session, and nothing when it names another code or none.
TEST_F(ApiClientTest, AnAuthEndpointsOwn401RaisesOnlyTheCodesThatEndASession) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    QStringList events;
  };
  // Even access_expired, which leads to a refresh on other paths, has no effect here. Neither does
  // a 401 without a code or without readable JSON.
  const Case cases[] = {
      {"ver_mismatch", ScriptedReply::authError(QStringLiteral("ver_mismatch")), {"ver_mismatch"}},
      {"access_expired", ScriptedReply::authError(QStringLiteral("access_expired")), {}},
      {"no code", ScriptedReply::plain(Json::object(), 401), {}},
      {"not JSON", ScriptedReply::bytes("<html></html>", 401), {}},
  };
  storeTokens(server->issueTokens(), false);
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    authEvents.clear();
    // A path of its own for each case keeps the handlers apart, and the shared prefix is what
    // marks it as an auth endpoint.
    const QString path = QStringLiteral("/v1/auth/case%1").arg(index++);
    // The reply is copied into the handler, which then does not depend on the loop variable.
    server->on(QStringLiteral("GET"), path, [reply = c.reply](const test::RecordedRequest&) { return reply; });
    EXPECT_THROW(test::waitFor(client->get(path)), ApiError);
    EXPECT_EQ(authEvents, c.events);
  }
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 0);
}

TEST_F(ApiClientTest, AccountBusinessErrorsReachTheCallerAsReplies) {
  // The same failure is served on both paths, so the different outcomes below come from the path
  // alone.
  const Json failure = {{"code", 1001}, {"msg", "验证码错误"}};
  server->replyJson(QStringLiteral("POST"), QStringLiteral("/v1/auth/password/reset"), failure, 400, false);
  server->replyJson(QStringLiteral("POST"), QStringLiteral("/v1/auth/login/phone"), failure, 400, false);
  // On this path the 400 is handed over as an ordinary reply with success set to false, so the
  // caller can show the server's message.
  const auto reply = test::waitFor(client->post(QStringLiteral("/v1/auth/password/reset"), Json::object()));
  EXPECT_EQ(reply.statusCode, 400);
  EXPECT_EQ(reply.data["success"], false);
  EXPECT_EQ(reply.data["msg"], "验证码错误");
  try {
    // The phone login gets no such treatment: an identical 400 is thrown as an ApiError.
    test::waitFor(client->post(QStringLiteral("/v1/auth/login/phone"), Json::object()));
    FAIL() << "the request should fail";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.kind(), ApiError::Kind::BadResponse);
    EXPECT_EQ(e.statusCode(), 400);
  }
}

TEST_F(ApiClientTest, SlowReplyTimesOut) {
  storeTokens(server->issueTokens(), true);
  ApiClient::Options options;
  options.baseUrl = server->baseUrl();
  // Well under the 3000 ms the server waits, so the timeout comes first. The test needs a client
  // of its own to set it.
  options.receiveTimeout = std::chrono::milliseconds(100);
  ApiClient impatient(options);
  server->on(QStringLiteral("GET"), QStringLiteral("/v1/slow"),
             [](const test::RecordedRequest&) { return ScriptedReply::ok().delayed(3000); });
  try {
    test::waitFor(impatient.get(QStringLiteral("/v1/slow")));
    FAIL() << "the request should time out";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.kind(), ApiError::Kind::ReceiveTimeout);
  }
}

TEST_F(ApiClientTest, MissingTokenFieldsAreLoggedByNameOnly) {
  QStringList lines;
  // The sink writes to a local list by reference, so it has to be removed before this test
  // returns.
  LogUtils::setSinkForTesting([&](const QString& line) { lines << line; });
  const auto level = logger().minimumLevel();
  // Lowered so that debug messages reach the sink as well; the check for the leaked value should
  // cover those too.
  logger().setMinimumLevel(Logger::Level::Debug);
  // The reply holds an access token but no refresh token, so the guest login counts as failed and
  // the request with it.
  server->replyJson(QStringLiteral("POST"), QStringLiteral("/v1/auth/guest"),
                    protocol::envelope(Json{{"access_token", "secret-value-123"}}));
  // An EXPECT lets the test go on after a failure, so the log level and the sink are restored
  // either way.
  EXPECT_THROW(test::waitFor(client->get(QStringLiteral("/v1/items"))), ApiError);
  logger().setMinimumLevel(level);
  LogUtils::setSinkForTesting(nullptr);
  // The message lists the names of the fields that did arrive, which helps with tracing the fault;
  // the loop below checks that no line carries the token itself.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    return l.contains(QStringLiteral("响应缺少 token 字段")) && l.contains(QStringLiteral("access_token"));
  }));
  for (const auto& line : lines) EXPECT_FALSE(line.contains(QStringLiteral("secret-value-123"))) << line.toStdString();
}

}  // namespace
}  // namespace pellbrook

namespace pellbrook {
namespace {

// Qt's warnings while it lives (a read of a closed reply, a timer without a
// dispatcher): the cancelled request's own path must not cause any.
class QtWarningCapture {
 public:
  // Keeps the handler it replaces, so the destructor can put it back. Captures must therefore end
  // in the reverse of the order they began.
  QtWarningCapture() { previous_ = qInstallMessageHandler(&QtWarningCapture::record); }
  ~QtWarningCapture() { qInstallMessageHandler(previous_); }
  // Static because a Qt message handler is a plain function and has no object to write to. The
  // list outlives the capture and keeps its entries until a test clears them.
  static QStringList& warnings() {
    static QStringList seen;
    return seen;
  }

 private:
  static void record(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Messages of other types are dropped and do not reach the previous handler while the capture
    // is active.
    if (type == QtWarningMsg) warnings().append(text);
  }
  QtMessageHandler previous_ = nullptr;
};

TEST_F(ApiClientTest, ClientDestroyedMidRequestCancelsIt) {
  // The list is shared by the whole process, so entries from an earlier capture have to go first.
  QtWarningCapture::warnings().clear();
  storeTokens(server->issueTokens(), true);
  server->on(QStringLiteral("GET"), QStringLiteral("/v1/slow"),
             [](const test::RecordedRequest&) { return ScriptedReply::ok().delayed(200); });
  auto pending = client->get(QStringLiteral("/v1/slow"));
  // Makes sure the request has reached the server, which holds its reply for 200 ms, so the client
  // is destroyed with the request in flight.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(QStringLiteral("/v1/slow")) == 1; }));
  {
    QtWarningCapture capture;
    // The pending task outlives its client and must still end, with a Cancel error, without
    // touching the destroyed object.
    client.reset();
    try {
      test::waitFor(std::move(pending), std::chrono::seconds(5));
      FAIL() << "the request should be cancelled";
    } catch (const ApiError& e) {
      EXPECT_EQ(e.kind(), ApiError::Kind::Cancel);
    }
  }
  // Checked once the capture has ended, so warnings raised while the cancelled request was winding
  // down are included.
  EXPECT_EQ(QtWarningCapture::warnings(), QStringList{});
}

}  // namespace
}  // namespace pellbrook
