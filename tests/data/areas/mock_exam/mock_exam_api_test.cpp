/*
 * Drives the mock exam client against a scripted local server and the app's token store. The usual
 * path is that signIn stores a token pair, openApi ties a client to the user and session in it,
 * and a request comes back as data or as a MockExamFault with a reason and a status. A request
 * answered with access_expired goes through a token refresh, and these tests watch both the
 * server's request list and the stored pair to see what that did. Tokens must be stored before a
 * client is opened, and are expired only afterwards.
 */
#include "data/areas/mock_exam/mock_exam_api.h"

#include <QTimer>

#include <gtest/gtest.h>

#include "api_server_kit/api_protocol.h"
#include "core/async/launch.h"
#include "core/config/build_settings.h"
#include "data/api/api_endpoint_config.h"
#include "data/api/jwt_claims.h"
#include "data/areas/mock_exam/mock_exam_listing.h"
#include "data/storage/secure_storage_service.h"
#include "support/mock_exam_v2_server.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;
namespace reasons = mock_exam_reasons;

// Signing in again with these defaults issues new tokens for the same identity, so a test can
// change the tokens without changing the account.
const QString kUser = QStringLiteral("u-7");
const QString kSession = QStringLiteral("s-7");
const QString kCapabilities = QStringLiteral("/v2/mock-exams/capabilities");

// The null body and the missing key make this a bare read, as most tests only care about what
// happens around the call.
MockExamRequest getOf(const QString& path) { return MockExamRequest{QStringLiteral("GET"), path, Json(), std::nullopt}; }

// The reason and status of a fault, or ("", -1) when the call gave data.
std::pair<QString, int> outcome(QCoro::Task<Json> task) {
  try {
    test::waitFor(std::move(task));
  } catch (const MockExamFault& fault) {
    return {fault.reason(), fault.status()};
  }
  // Faults raised without an answer from the server carry status 0, so -1 is what tells success
  // apart.
  return {QString(), -1};
}

// The base fixture supplies the server, the app's own client and the records of session events.
// This class adds the stored tokens and the mock exam client on top.
class MockExamApiTest : public test::ApiTestFixture {
 protected:
  using TestApiServerTokens = test::TestApiServer::Tokens;

  // The base set-up has to run first, because the route below is registered on its server. The
  // device id is read once here so that tests can compare it with the one sent in a refresh.
  void SetUp() override {
    ApiTestFixture::SetUp();
    deviceId = test::waitFor(SecureStorageService::getDeviceId());
    server->on(QStringLiteral("GET"), kCapabilities, [](const RecordedRequest&) {
      return ScriptedReply::ok(Json{{"protocol", 2}, {"newExamsEnabled", true}});
    });
  }

  // The pair goes straight into the store without a request to the server, and replaces what was
  // there. That is also how tests switch to another user or session.
  TestApiServerTokens signIn(const QString& user = kUser, const QString& session = kSession) {
    const auto tokens = server->issueTokens(std::nullopt, user, session);
    test::waitFor(SecureStorageService::saveAuthTokens(tokens.accessToken, tokens.refreshToken));
    return tokens;
  }

  // Opening reads the identity from the stored tokens, so without a signIn before it this throws
  // kLoginRequired. The transport and the client are both given the test server's URL.
  std::shared_ptr<MockExamApi> openApi(MockExamTransportLimits limits = {}) {
    MockExamDecrypt decrypt = [](const QString& text) { return secureCrypto().decryptResponse(text); };
    return test::waitFor(MockExamApi::open(decrypt, mockExamHttpTransport(server->baseUrl(), limits), server->baseUrl()));
  }

  // Reads the store afresh on each call, so a value taken before a refresh can be compared with
  // one taken after it.
  std::optional<AuthTokens> stored() { return test::waitFor(SecureStorageService::readAuthTokens()); }

  // A fresh server (and the app's client on it) with the capabilities route.
  void restartServer() {
    // The app's client was set up with the old server's URL, so it goes before that server is
    // replaced and is rebuilt below with the new one. The new server starts without earlier routes
    // or recorded requests; the token store is not touched.
    client.reset();
    server = std::make_unique<test::TestApiServer>();
    server->on(QStringLiteral("GET"), kCapabilities,
               [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"protocol", 2}}); });
    ApiClient::Options options;
    options.baseUrl = server->baseUrl();
    client = std::make_unique<ApiClient>(options);
  }
  QString deviceId;
};

// Only an https base URL with a lower-case host and plain segments opens.
TEST_F(MockExamApiTest, TheBaseUrlMustBeHttpsWithPlainSegments) {
  // With a valid sign-in in place, a refused URL can only fail because of the URL and not for want
  // of a login.
  signIn();
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://api.example.com/qlv4", true},
      {"https://api.example.com", true},
      {"https://api-2.example.com/a/b_c-D", true},
      {"https://api.example.com/qlv4/", false},
      {"https://api.example.com/", false},
      {"https://API.example.com/qlv4", false},
      {"http://api.example.com/qlv4", false},
      {"https://api.example.com/ql v4", false},
      {"https://api.example.com/ql.v4", false},
      {"https://127.0.0.1:8443/qlv4", false},
      {"http://127.0.0.1:8787/qlv4", build::kDevMockExam},
      {"http://127.0.0.1/qlv4", false},
      {"http://localhost:8787/qlv4", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(isMockExamApiBaseUrl(QString::fromUtf8(c.url)), c.accepted);
    // Both ways out are checked against the same flag, so a URL that opens by mistake fails just
    // as one refused by mistake does.
    try {
      const auto api = test::waitFor(createMockExamApi(QString::fromUtf8(c.url)));
      EXPECT_TRUE(c.accepted);
      EXPECT_EQ(api->baseUrl(), QString::fromUtf8(c.url));
      EXPECT_EQ(api->userId(), kUser);
    } catch (const MockExamFault& fault) {
      EXPECT_FALSE(c.accepted);
      EXPECT_EQ(fault.reason(), reasons::kInvalidApiEnvironment);
      EXPECT_EQ(fault.status(), 0);
    }
  }
  EXPECT_TRUE(server->requests().isEmpty()) << "opening sends nothing";
}

// The current client takes the base URL the app resolved at start.
TEST_F(MockExamApiTest, TheCurrentClientUsesTheResolvedBaseUrl) {
  signIn();
  // The variable belongs to the whole process, so its value is kept and put back at the end. The
  // endpoint configuration is reset before and after, so that this address does not carry over
  // into other tests.
  const QByteArray saved = qgetenv("PELLBROOK_API_BASE_URL");
  ApiEndpointConfig::resetForTesting();
  // The trailing slash is there on purpose: the client refuses a base URL ending in one, so the
  // configuration must have removed it before the client opens.
  qputenv("PELLBROOK_API_BASE_URL", "https://api.example.com/qlv4/");
  test::waitFor(ApiEndpointConfig::initialize());
  const auto api = test::waitFor(createCurrentMockExamApi());
  EXPECT_EQ(api->baseUrl(), QStringLiteral("https://api.example.com/qlv4"));
  EXPECT_EQ(api->sessionId(), kSession);
  qputenv("PELLBROOK_API_BASE_URL", saved);
  ApiEndpointConfig::resetForTesting();
}

TEST_F(MockExamApiTest, OpeningNeedsABaseUrlAndASignedInToken) {
  MockExamDecrypt decrypt = [](const QString&) { return std::optional<Json>(); };
  try {
    // Nobody is signed in at this point either, yet the fault names the environment. The base URL
    // is therefore checked before the login.
    test::waitFor(MockExamApi::open(decrypt, mockExamHttpTransport(server->baseUrl()), QStringLiteral("  ")));
    ADD_FAILURE() << "a blank base URL opened";
  } catch (const MockExamFault& fault) {
    EXPECT_EQ(fault.reason(), reasons::kInvalidApiEnvironment);
  }
  try {
    openApi();
    ADD_FAILURE() << "opened without a sign-in";
  } catch (const MockExamFault& fault) {
    EXPECT_EQ(fault.reason(), reasons::kLoginRequired);
    EXPECT_EQ(fault.status(), 401);
  }
}

// The user is "sub", else "userid"; "sid" is required; the claims decode
// with or without their padding.
TEST(MockExamIdentityTest, ReadsUserAndSessionFromTheClaims) {
  using protocol::jwtAroundPayload;
  // An empty identity stands for a token that must be refused.
  struct Case {
    const char* name;
    QString token;
    QString device;
    std::optional<MockExamIdentity> identity;
  };
  const QString device = QStringLiteral("dev-1");
  const auto id = [](const char* user, const char* session) {
    return std::optional<MockExamIdentity>(MockExamIdentity{QString::fromUtf8(user), QString::fromUtf8(session)});
  };
  // A null sub falls through to userid, but a sub of the wrong type does not: it refuses the
  // token. When both are present they must agree. A session or device id made only of spaces
  // counts as missing.
  const Case cases[] = {
      {"sub and sid", jwtAroundPayload(R"({"sub":"u1","sid":"s1"})"), device, id("u1", "s1")},
      {"no padding missing", jwtAroundPayload(R"({"sub":"u12","sid":"s1"})"), device, id("u12", "s1")},
      {"two missing", jwtAroundPayload(R"({"sub":"u123","sid":"s1"})"), device, id("u123", "s1")},
      {"userid without sub", jwtAroundPayload(R"({"userid":"u2","sid":"s"})"), device, id("u2", "s")},
      {"null sub", jwtAroundPayload(R"({"sub":null,"userid":"u3","sid":"s"})"), device, id("u3", "s")},
      {"userid agrees", jwtAroundPayload(R"({"sub":"u1","userid":"u1","sid":"s"})"), device, id("u1", "s")},
      {"userid disagrees", jwtAroundPayload(R"({"sub":"u1","userid":"u2","sid":"s"})"), device, std::nullopt},
      {"no sid", jwtAroundPayload(R"({"sub":"u1"})"), device, std::nullopt},
      {"blank sid", jwtAroundPayload(R"({"sub":"u1","sid":"  "})"), device, std::nullopt},
      {"numeric sub", jwtAroundPayload(R"({"sub":1,"sid":"s"})"), device, std::nullopt},
      {"claims not an object", jwtAroundPayload(R"(["u1","s1"])"), device, std::nullopt},
      {"not JSON", jwtAroundPayload("u1"), device, std::nullopt},
      {"two parts", QStringLiteral("a.b"), device, std::nullopt},
      {"blank device", jwtAroundPayload(R"({"sub":"u1","sid":"s1"})"), QStringLiteral(" "), std::nullopt},
  };
  // The padding cases must really lack padding.
  EXPECT_EQ(cases[0].token.section(QLatin1Char('.'), 1, 1).size() % 4, 3);
  // The claims of the first case are 23 bytes, which encode to 31 characters and leave a remainder
  // of 3. The 25 bytes of this one give 34 characters and a remainder of 2. The second case has 24
  // bytes and fills its 32 characters, so it needs no padding.
  EXPECT_EQ(cases[2].token.section(QLatin1Char('.'), 1, 1).size() % 4, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fields are the access token, the device id and the refresh token. The device id is part
    // of the check, which is why one case varies it while its token is fine.
    const std::optional<AuthTokens> record = AuthTokens{c.token, c.device, QStringLiteral("r")};
    try {
      const MockExamIdentity identity = mockExamIdentity(record);
      // This stops the case before the expected identity is dereferenced when a token was accepted
      // that should have been refused.
      ASSERT_TRUE(c.identity);
      EXPECT_EQ(identity, *c.identity);
    } catch (const MockExamFault& fault) {
      EXPECT_FALSE(c.identity);
      EXPECT_EQ(fault.reason(), reasons::kLoginRequired);
      EXPECT_EQ(fault.status(), 401);
    }
  }
  // With no stored record at all the answer is the same kind of fault, not an empty identity.
  EXPECT_THROW(mockExamIdentity(std::nullopt), MockExamFault);
}

// A request outside the service's paths never leaves the app.
TEST_F(MockExamApiTest, PathsOutsideTheServiceAreRefusedBeforeSending) {
  signIn();
  const auto api = openApi();
  struct Case {
    const char* method;
    const char* path;
  };
  // The service's prefixes must match up to a slash, so "/v2/mock-examsX" does not count as
  // "/v2/mock-exams". A line break in a path could otherwise end up as an extra header line. The
  // last case has a good path and fails for its method alone.
  const Case cases[] = {
      {"GET", "/v2/mock-exams/../../v1/user"},
      {"GET", "/v2/learning/./stats"},
      {"GET", "/v2/learning/stats#x"},
      {"GET", "/v2/learning/a\\b"},
      {"GET", "/v2/learning/a\r\nX-Evil: 1"},
      {"POST", "/v1/auth/refresh"},
      {"GET", "/v2/other/capabilities"},
      {"GET", "/v2/mock-examsX/capabilities"},
      {"GET", "v2/mock-exams/capabilities"},
      {"PUT", "/v2/mock-exams/capabilities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MockExamRequest request{QString::fromUtf8(c.method), QString::fromUtf8(c.path), Json(), std::nullopt};
    // Status 0 goes with the empty request list below: the refusal is made in the client, before a
    // connection is used.
    EXPECT_EQ(outcome(api->request(request)), std::make_pair(reasons::kInvalidRequest, 0));
  }
  EXPECT_TRUE(server->requests().isEmpty());
  // ".." inside the query is no path segment.
  const auto data = test::waitFor(api->request(getOf(kCapabilities + QStringLiteral("?a=.."))));
  EXPECT_EQ(data["protocol"], 2);
}

// What goes on the wire: plain JSON, the bearer token, the key only on
// "start", ids kept encoded.
TEST_F(MockExamApiTest, RequestsGoOutPlainWithTheTokenAndTheKeyOnlyWhenStarting) {
  const auto tokens = signIn();
  const auto api = openApi();
  // Both methods are registered on each path, so a call made with the wrong one still gets an
  // answer and is caught by the comparison of methods below. The ":id" part stands for one path
  // segment.
  for (const char* path : {"/v2/mock-exams/start", "/v2/mock-exams/:id/resume", "/v2/mock-exams/:id/draft",
                           "/v2/learning/history"}) {
    for (const char* method : {"GET", "POST"}) {
      server->on(QString::fromLatin1(method), QString::fromLatin1(path),
                 [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"fine", true}}); });
    }
  }
  struct Case {
    Json operation;
    const char* method;
    const char* path;
    const char* key;   // the Idempotency-Key, or null for none
    const char* body;  // the plain body, or null for none
  };
  // The operation's type picks the route and method and does not appear in the body. The
  // idempotency key moves out of the body into its header, and an id goes into the path, where "x
  // y" becomes "x%20y". The draft sends only what is under "request".
  const Case cases[] = {
      {Json{{"type", "start"}, {"subjectId", "sub-rs"}, {"paperId", "p1"}, {"idempotencyKey", "k-1"}}, "POST",
       "/v2/mock-exams/start", "k-1", R"({"subjectId":"sub-rs","paperId":"p1"})"},
      {Json{{"type", "read"}, {"id", "x y"}}, "GET", "/v2/mock-exams/x%20y/resume", nullptr, nullptr},
      {Json{{"type", "draft"},
            {"id", "e1"},
            {"request", {{"operationId", "o1"}, {"revision", 0}, {"leaseVersion", 1}, {"draft", {{"q1", "A"}}}}}},
       "POST", "/v2/mock-exams/e1/draft", nullptr,
       R"({"operationId":"o1","revision":0,"leaseVersion":1,"draft":{"q1":"A"}})"},
      {Json{{"type", "history"}, {"subjectId", "sub-rs"}, {"limit", 30}}, "GET",
       "/v2/learning/history?subjectId=sub-rs&limit=30", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Clearing the list per case makes the count of one below apply to this call alone.
    server->clearRequests();
    const auto data = test::waitFor(api->request(mockExamRequest(c.operation)));
    EXPECT_EQ(data, (Json{{"fine", true}}));
    const auto sent = server->requests();
    ASSERT_EQ(sent.size(), 1);
    const RecordedRequest& request = sent.first();
    EXPECT_EQ(request.method, QString::fromLatin1(c.method));
    // The recorded path and query are joined again in their encoded form. The question mark is
    // added only when there is a query, so a stray parameter on a plain path would show.
    EXPECT_EQ(request.path + (request.query.isEmpty() ? QString() : QLatin1Char('?') + request.query.query(QUrl::FullyEncoded)),
              QString::fromUtf8(c.path));
    EXPECT_EQ(request.bearerToken(), tokens.accessToken);
    EXPECT_EQ(request.header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    EXPECT_EQ(request.hasHeader(QStringLiteral("Idempotency-Key")), c.key != nullptr);
    if (c.key) {
      EXPECT_EQ(request.header(QStringLiteral("Idempotency-Key")), QString::fromUtf8(c.key));
    }
    EXPECT_FALSE(request.encrypted);
    // A call without a body must be recorded as null, not as an empty object.
    EXPECT_EQ(request.body, c.body ? Json::parse(c.body) : Json());
  }
}

// Every status is an answer; only 2xx with code 0 and data is a yes.
TEST_F(MockExamApiTest, AnswersAreReadByCodeDataAndStatus) {
  signIn();
  const auto api = openApi();
  const QString path = QStringLiteral("/v2/learning/stats");
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::optional<Json> data;
    QString reason;
    int status;
  };
  // A server message is used as the reason only in a form like "paper_closed"; Chinese text or
  // "Not-Found" becomes kServiceUnavailable. The server's error status is kept, but a refusal sent
  // with 200 is reported as 502, so a fault does not carry a success status. Answers that cannot
  // be read as an object, or whose sealed text does not open, give kInvalidResponse.
  const Case cases[] = {
      {"sealed yes", ScriptedReply::ok(Json{{"a", 1}}), Json{{"a", 1}}, {}, 0},
      {"plain yes with null data", ScriptedReply::plain(Json{{"code", 0}, {"data", nullptr}}), Json(), {}, 0},
      {"code 0 without data", ScriptedReply::plain(Json{{"code", 0}}), std::nullopt,
       reasons::kServiceUnavailable, 502},
      {"500 with a reason", ScriptedReply::plain(Json{{"code", 1}, {"msg", "quota_exceeded"}}, 500), std::nullopt,
       QStringLiteral("quota_exceeded"), 500},
      {"500 in Chinese", ScriptedReply::plain(Json{{"code", 1}, {"msg", "服务器繁忙"}}, 500), std::nullopt,
       reasons::kServiceUnavailable, 500},
      {"refusal on 200", ScriptedReply::plain(Json{{"code", 7}, {"msg", "paper_closed"}}), std::nullopt,
       QStringLiteral("paper_closed"), 502},
      {"reason of the wrong shape", ScriptedReply::plain(Json{{"code", 1}, {"msg", "Not-Found"}}, 404), std::nullopt,
       reasons::kServiceUnavailable, 404},
      {"sealed refusal", ScriptedReply::refuse(QStringLiteral("exam_expired")), std::nullopt,
       QStringLiteral("exam_expired"), 502},
      {"a 401 of another code", ScriptedReply::authError(QStringLiteral("session_revoked")), std::nullopt,
       QStringLiteral("session_revoked"), 401},
      {"a 401 without words", ScriptedReply::plain(Json{{"code", 9}}, 401), std::nullopt, reasons::kAccessExpired, 401},
      {"an HTML page", ScriptedReply::bytes("<html>busy</html>", 200), std::nullopt, reasons::kInvalidResponse, 502},
      {"a list", ScriptedReply::plain(Json::array({1, 2})), std::nullopt, reasons::kInvalidResponse, 502},
      {"a sealed text that does not open", ScriptedReply::plain(Json{{"encrypted", "bm9wZQ=="}}), std::nullopt,
       reasons::kInvalidResponse, 502},
      {"a blank sealed text", ScriptedReply::plain(Json{{"encrypted", " "}}), std::nullopt, reasons::kInvalidResponse,
       502},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registering the path again replaces the previous case's reply. The reply is copied into the
    // handler, so it does not depend on the loop variable.
    server->on(QStringLiteral("GET"), path, [reply = c.reply](const RecordedRequest&) { return reply; });
    try {
      const Json data = test::waitFor(api->request(getOf(path)));
      // The optional tells "no data" from "data that is null": the null case holds a Json null and
      // passes here.
      ASSERT_TRUE(c.data);
      EXPECT_EQ(data, *c.data);
    } catch (const MockExamFault& fault) {
      EXPECT_FALSE(c.data);
      EXPECT_EQ(fault.reason(), c.reason);
      EXPECT_EQ(fault.status(), c.status);
    }
  }
  // This includes the 401 without words, which is reported as kAccessExpired although the server
  // never said so. It is that word from the server that starts a refresh.
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 0) << "only access_expired is renewed";
}

// Two requests meeting an expired token share one refresh and are each sent
// once more; the new pair and its "ver" are stored.
TEST_F(MockExamApiTest, ExpiredRequestsShareOneRefreshAndAreEachSentAgain) {
  const auto first = signIn();
  const auto api = openApi();
  // The client is already open, so it keeps its identity and only finds out about the expiry from
  // the server's answer.
  server->expireAccessTokens();
  // A different starting value makes the 7 at the end proof that the refresh wrote it.
  test::waitFor(SecureStorageService::saveVer(1));
  // QCoro tasks run as soon as they are created, so both requests are under way before the first
  // one is waited for.
  auto one = api->request(getOf(kCapabilities));
  auto two = api->request(getOf(kCapabilities));
  EXPECT_EQ(test::waitFor(std::move(one))["protocol"], 2);
  EXPECT_EQ(test::waitFor(std::move(two))["protocol"], 2);

  ASSERT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 1);
  const RecordedRequest refresh = server->requests(QStringLiteral("/v1/auth/refresh")).first();
  // The refresh sends the old refresh token with the device id that belongs to it, and still
  // carries the expired access token as bearer.
  EXPECT_EQ(refresh.body, (Json{{"RefreshToken", first.refreshToken.toStdString()},
                                {"DeviceId", deviceId.toStdString()},
                                {"ClientType", "APP"}}));
  EXPECT_FALSE(refresh.encrypted);
  EXPECT_EQ(refresh.bearerToken(), first.accessToken);
  const auto now = stored();
  ASSERT_TRUE(now);
  EXPECT_NE(now->accessToken, first.accessToken);
  EXPECT_EQ(now->deviceId, deviceId);
  const auto sent = server->requests(kCapabilities);
  // Two requests were turned down and each was sent once more, which makes four; only the repeats
  // carry the new token, hence the two counted below.
  ASSERT_EQ(sent.size(), 4);
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const auto& r) { return r.bearerToken() == now->accessToken; }),
            2);
  EXPECT_EQ(test::waitFor(SecureStorageService::getVer()), 7);
}

// A token renewed between the failing call and the renewal is used as it
// is: no refresh goes out.
TEST_F(MockExamApiTest, ATokenRenewedMeanwhileIsUsedWithoutARefresh) {
  signIn();
  const auto api = openApi();
  // This pair names the same user and session, so the client may go on with it. It is not stored
  // yet; the route handler does that.
  const auto renewed = server->issueTokens(std::nullopt, kUser, kSession);
  int calls = 0;
  server->on(QStringLiteral("GET"), kCapabilities, [&](const RecordedRequest&) {
    // Only the first call is answered as expired. The second must be the repeat with the token
    // that has appeared in the store.
    if (++calls > 1) return ScriptedReply::ok(Json{{"protocol", 2}});
    // Another client stores its renewed pair while this answer travels.
    launch(SecureStorageService::saveAuthTokens(renewed.accessToken, renewed.refreshToken), QStringLiteral("test"));
    return ScriptedReply::authError(QStringLiteral("access_expired"));
  });
  EXPECT_EQ(test::waitFor(api->request(getOf(kCapabilities)))["protocol"], 2);
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 0);
  // Two calls and no refresh show that the stored token was compared with the one that failed
  // before a renewal was tried.
  ASSERT_EQ(server->requestCount(kCapabilities), 2);
  EXPECT_EQ(server->requests(kCapabilities).last().bearerToken(), renewed.accessToken);
}

// A refresh that cannot be used leaves the stored pair as it was.
TEST_F(MockExamApiTest, AnUnusableRefreshAnswerLeavesTheStoreAsItWas) {
  struct Case {
    const char* name;
    std::function<void(test::TestApiServer&)> script;
    QString reason;
    int status;
  };
  // A refresh for another session is well formed but names the wrong identity, hence 401. Having
  // an access token without a refresh token is a malformed refresh answer, and data that is no
  // object already fails as an answer; both give 502. An outright refusal passes the server's own
  // reason on.
  const Case cases[] = {
      {"another session", [](test::TestApiServer& s) { s.setRefreshSession(QStringLiteral("s-other")); },
       reasons::kInvalidRefreshIdentity, 401},
      {"no tokens",
       [](test::TestApiServer& s) {
         s.on(QStringLiteral("POST"), QStringLiteral("/v1/auth/refresh"),
              [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"access_token", "a"}}); });
       },
       reasons::kInvalidRefreshResponse, 502},
      {"data no object",
       [](test::TestApiServer& s) {
         s.on(QStringLiteral("POST"), QStringLiteral("/v1/auth/refresh"),
              [](const RecordedRequest&) { return ScriptedReply::ok(Json("tokens")); });
       },
       reasons::kInvalidResponse, 502},
      {"refused", [](test::TestApiServer& s) { s.rejectRefresh(QStringLiteral("invalid_refresh")); },
       QStringLiteral("invalid_refresh"), 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each script changes how the server refreshes, so the next case needs a new server; this also
    // brings the request count back to zero.
    restartServer();
    signIn();
    const auto before = stored();
    const auto api = openApi();
    // The script runs only once the client is open, so opening is not affected by it.
    c.script(*server);
    server->expireAccessTokens();
    EXPECT_EQ(outcome(api->request(getOf(kCapabilities))), std::make_pair(c.reason, c.status));
    // The whole record is compared, so a half-finished write of only one token would be noticed
    // too.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(server->requestCount(kCapabilities), 1) << "not sent again";
  }
}

// The store refuses the swap: with the old token still stored the session
// changed under us; with a new one another client renewed it first.
TEST_F(MockExamApiTest, ARefusedSwapFailsOnlyWhileTheOldTokenIsStored) {
  struct Case {
    const char* name;
    bool writesNewPair;  // else only another refresh token
    QString reason;      // empty: the request succeeds
  };
  const Case cases[] = {
      {"refresh token changed", false, reasons::kSessionChanged},
      {"pair renewed elsewhere", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartServer();
    signIn();
    const auto api = openApi();
    QString elsewhere;
    // The store is changed while the refresh answer is on its way, so the client comes back with a
    // usable pair but finds other values than the ones it started from. The new pair is valid for
    // the same user and session, which leaves the swap as the only thing that can fail.
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/auth/refresh"), [&](const RecordedRequest&) {
      const auto theirs = server->issueTokens(std::nullopt, kUser, kSession);
      const auto ours = server->issueTokens(std::nullopt, kUser, kSession);
      elsewhere = theirs.accessToken;
      auto writing = c.writesNewPair ? SecureStorageService::saveAuthTokens(theirs.accessToken, theirs.refreshToken)
                                     : SecureStorageService::saveRefreshToken(QStringLiteral("changed-refresh"));
      // The write is launched and not waited for, so the reply goes out while it runs.
      launch(std::move(writing), QStringLiteral("test"));
      return ScriptedReply::ok(Json{{"access_token", ours.accessToken.toStdString()},
                                    {"refresh_token", ours.refreshToken.toStdString()}});
    });
    server->expireAccessTokens();
    if (c.reason.isEmpty()) {
      // The client drops the pair it was given and repeats the request with the one it finds in
      // the store.
      EXPECT_EQ(outcome(api->request(getOf(kCapabilities))).first, QString());
      EXPECT_EQ(server->requests(kCapabilities).last().bearerToken(), elsewhere);
      EXPECT_EQ(stored()->accessToken, elsewhere);
    } else {
      // The status 409 marks the conflict, and the check below shows that the other writer's
      // refresh token was not overwritten.
      EXPECT_EQ(outcome(api->request(getOf(kCapabilities))), std::make_pair(c.reason, 409));
      EXPECT_EQ(stored()->refreshToken, QStringLiteral("changed-refresh"));
    }
  }
}

// An account change closes the client for good, even when the same user
// signs in again.
TEST_F(MockExamApiTest, AnAccountChangeClosesTheClientForGood) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // A changed user and a changed session count the same: either one ends the client, even if the
  // other stays equal.
  const Case cases[] = {
      {"signed out", [] { test::waitFor(SecureStorageService::clearAuth()); }},
      {"another user", [this] { signIn(QStringLiteral("u-8"), kSession); }},
      {"another session", [this] { signIn(kUser, QStringLiteral("s-8")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn();
    const auto api = openApi();
    // The account check holds before the change, so the failures below come from the change and
    // not from the set-up.
    EXPECT_TRUE(test::waitFor(api->assertAccount()));
    c.change();
    server->clearRequests();
    // This first request after the change notices that the stored identity is no longer the
    // client's. It fails before anything is sent, as the empty request list at the end confirms.
    EXPECT_EQ(outcome(api->request(getOf(kCapabilities))), std::make_pair(reasons::kAccountClosed, 401));
    signIn();  // the same user and session again
    // The store now matches the client again, so this failure can only come from the client
    // remembering that it was closed. Going on needs a newly opened client.
    EXPECT_EQ(outcome(api->request(getOf(kCapabilities))), std::make_pair(reasons::kAccountClosed, 401));
    EXPECT_FALSE(test::waitFor(api->assertAccount()));
    EXPECT_TRUE(api->closed());
    EXPECT_TRUE(server->requests().isEmpty());
  }
}

TEST_F(MockExamApiTest, AnEmptyRefreshTokenCannotRenew) {
  const auto tokens = server->issueTokens(std::nullopt, kUser, kSession);
  // Only the access token is saved. That is enough to open a client, so the gap shows only when a
  // renewal is needed.
  test::waitFor(SecureStorageService::saveAccessToken(tokens.accessToken));
  const auto api = openApi();
  server->expireAccessTokens();
  // The original expiry is reported, because without a refresh token there is nothing to send.
  EXPECT_EQ(outcome(api->request(getOf(kCapabilities))), std::make_pair(reasons::kAccessExpired, 401));
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 0);
}

// Cancelled before the call nothing is sent; during it the call is stopped.
TEST_F(MockExamApiTest, ACancelledRequestStopsWhereItIs) {
  signIn();
  const auto api = openApi();
  MockExamCancellation before;
  // A cancellation made before the call must be noticed although no event fires during the
  // request.
  before.cancel();
  EXPECT_EQ(outcome(api->request(getOf(kCapabilities), before)), std::make_pair(reasons::kRequestCancelled, 0));
  EXPECT_EQ(server->requestCount(kCapabilities), 0);

  MockExamCancellation during;
  // The handler cancels its own copy, yet the request given "during" stops, so copies share one
  // state.
  server->on(QStringLiteral("GET"), kCapabilities, [during](const RecordedRequest&) mutable {
    // The zero timer fires once control is back in the event loop, while the answer is still held
    // back. The 60 second delay keeps that answer from arriving first.
    QTimer::singleShot(0, [during]() mutable { during.cancel(); });
    return ScriptedReply::ok(Json{{"protocol", 2}}).delayed(60'000);
  });
  EXPECT_EQ(outcome(api->request(getOf(kCapabilities), during)), std::make_pair(reasons::kRequestCancelled, 0));
  // The request had reached the server once, and cancelling did not make the client send it again.
  EXPECT_EQ(server->requestCount(kCapabilities), 1);
}

// An answer that never comes ends as a lost network, within the limits.
TEST_F(MockExamApiTest, AStalledAnswerIsALostNetwork) {
  signIn();
  // Both limits are 200 ms against an answer held back for 60 seconds, so it is the limits that
  // end the call.
  const auto api = openApi(MockExamTransportLimits{std::chrono::milliseconds(200), std::chrono::milliseconds(200)});
  server->on(QStringLiteral("GET"), kCapabilities,
             [](const RecordedRequest&) { return ScriptedReply::ok(Json()).delayed(60'000); });
  EXPECT_EQ(outcome(api->request(getOf(kCapabilities))), std::make_pair(reasons::kNetworkUnavailable, 0));
}

// The binding gives the page its context and reaches the server only
// through this client.
TEST_F(MockExamApiTest, TheBindingCarriesTheContextAndTheClientsCalls) {
  signIn();
  const auto api = openApi();
  // A paper id belongs to a plain exam binding; the second half of the test shows that it cannot
  // be combined with learning.
  MockExamBindOptions paper;
  paper.paperId = QStringLiteral("p1");
  const MockExamBinding binding =
      api->bind(QStringLiteral("小青"), QStringLiteral("sub-rs"), QStringLiteral("软件设计师"), paper);
  EXPECT_EQ(binding.entry, mockExamEntryUrl());
  // The realm is the client's base URL and the user comes from the token, so the caller cannot
  // pass in a different account.
  EXPECT_EQ(binding.context.fields().realm, server->baseUrl());
  EXPECT_EQ(binding.context.fields().userId, kUser);
  EXPECT_EQ(binding.context.fields().paperId, QStringLiteral("p1"));
  EXPECT_TRUE(test::waitFor(binding.checkAccount()));
  // The call made through the binding reaches the same route as a direct request, and the account
  // check above also runs against the stored tokens.
  EXPECT_EQ(test::waitFor(binding.request(getOf(kCapabilities), MockExamCancellation()))["protocol"], 2);
  try {
    MockExamBindOptions learningWithPaper;
    learningWithPaper.learning = true;
    learningWithPaper.paperId = QStringLiteral("p1");
    // The contradiction is refused by bind itself, which throws at once; there is no task to wait
    // for.
    api->bind(std::nullopt, QStringLiteral("sub-rs"), std::nullopt, learningWithPaper);
    ADD_FAILURE() << "learning with a paper was bound";
  } catch (const MockExamFault& fault) {
    EXPECT_EQ(fault.reason(), QStringLiteral("invalid_learning_context"));
  }
}

// Neither token reaches a log line, through a refresh and a failure.
TEST_F(MockExamApiTest, NoTokenIsLogged) {
  QStringList lines;
  // The sink is set before the sign-in so that it sees each step. It holds a reference to the
  // local list, so it must be removed before the test returns.
  LogUtils::setSinkForTesting([&](const QString& line) { lines << line; });
  const auto first = signIn();
  const auto api = openApi();
  server->expireAccessTokens();
  test::waitFor(api->request(getOf(kCapabilities)));
  // Read right after the refresh, as the store is cleared further down and the renewed tokens
  // could not be looked up then.
  const auto renewedPair = stored();
  ASSERT_TRUE(renewedPair);
  // An HTML page with status 500 takes the path of an unreadable answer, where a careless message
  // might include the request.
  server->on(QStringLiteral("GET"), kCapabilities,
             [](const RecordedRequest&) { return ScriptedReply::bytes("<html>", 500); });
  outcome(api->request(getOf(kCapabilities)));
  test::waitFor(SecureStorageService::clearAuth());
  outcome(api->request(getOf(kCapabilities)));
  LogUtils::setSinkForTesting(nullptr);
  // Without any line the loop below would pass without having checked anything.
  EXPECT_FALSE(lines.isEmpty());
  const auto renewed = server->requests(QStringLiteral("/v1/auth/refresh"));
  // Exactly one refresh means that the first and the renewed pair are all the tokens this test
  // used.
  ASSERT_EQ(renewed.size(), 1);
  const QStringList secrets{first.accessToken, first.refreshToken, renewedPair->accessToken,
                            renewedPair->refreshToken};
  for (const QString& line : lines) {
    for (const QString& secret : secrets) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    // The word itself is searched for as well, since a logged header with a shortened token would
    // slip past the exact comparison.
    EXPECT_FALSE(line.contains(QStringLiteral("Bearer"))) << line.toStdString();
  }
}

// The app's client and this one meeting an expired token at once: whichever
// spends the refresh token first, the user stays signed in with one working
// pair.
TEST_F(MockExamApiTest, TheAppsClientAndThisOneRefreshingAtOnceKeepTheUserSignedIn) {
  // Both orders are run, because either client may be the one whose refresh finds the token
  // already used.
  for (const bool proxyFirst : {true, false}) {
    SCOPED_TRACE(proxyFirst ? "this client first" : "the app's client first");
    restartServer();
    server->on(QStringLiteral("GET"), QStringLiteral("/v1/items"),
               [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"total", 2}}); });
    authEvents.clear();
    cacheSignedInUser();
    signIn();
    const auto api = openApi();
    server->expireAccessTokens();
    // A task starts when it is created, so the optional leaves room to create this one either
    // before or after the app's request. Both are started before one is waited for.
    std::optional<QCoro::Task<Json>> proxied;
    if (proxyFirst) proxied.emplace(api->request(getOf(kCapabilities)));
    auto fromApp = client->get(QStringLiteral("/v1/items"));
    if (!proxyFirst) proxied.emplace(api->request(getOf(kCapabilities)));
    EXPECT_EQ(test::waitFor(std::move(fromApp)).data["total"], 2);
    EXPECT_EQ(test::waitFor(std::move(*proxied))["protocol"], 2);

    EXPECT_EQ(sessionExpiredCalls, 0);
    // An invalid_refresh event would mean that one client sent a refresh token the other had
    // already used up.
    EXPECT_FALSE(authEvents.contains(QStringLiteral("invalid_refresh"))) << authEvents.join(',').toStdString();
    const auto pair = stored();
    ASSERT_TRUE(pair);
    // The stored access token is accepted as it is, and its refresh token renews it.
    server->clearRequests();
    test::waitFor(client->get(QStringLiteral("/v1/items")));
    EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 0);
    EXPECT_EQ(server->requests(QStringLiteral("/v1/items")).first().bearerToken(), pair->accessToken);
    server->expireAccessTokens();
    // Expiring the access token once more forces a refresh with the stored refresh token. One
    // successful refresh shows that the pair left behind belongs together.
    EXPECT_EQ(test::waitFor(api->request(getOf(kCapabilities)))["protocol"], 2);
    EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 1);
  }
}

// The test server's tokens name a user and a session; a refresh keeps both
// unless told to answer for another session.
TEST_F(MockExamApiTest, TheTestServersTokensNameTheUserAndTheSession) {
  const auto claimsOf = [](const QString& token) { return jwtPayload(token).value_or(Json()); };
  const Json guest = claimsOf(server->issueTokens().accessToken);
  EXPECT_EQ(guest["sub"], "guest");
  EXPECT_EQ(guest["sid"], "guest-session");
  signIn(QStringLiteral("u-1"), QStringLiteral("s-1"));
  server->on(QStringLiteral("GET"), QStringLiteral("/v1/items"),
             [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"total", 2}}); });
  struct Case {
    std::optional<QString> refreshSession;
    const char* sid;
  };
  // The order counts: the first pass must still find the session from signIn, while the second
  // moves the stored tokens to "s-2".
  const Case cases[] = {{std::nullopt, "s-1"}, {QStringLiteral("s-2"), "s-2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sid);
    server->setRefreshSession(c.refreshSession);
    server->expireAccessTokens();
    // The app's client does the refresh here and stores the pair even with a new session. The mock
    // exam client turns down such an answer with kInvalidRefreshIdentity.
    test::waitFor(client->get(QStringLiteral("/v1/items")));
    const Json claims = claimsOf(stored()->accessToken);
    EXPECT_EQ(claims["sub"], "u-1");
    EXPECT_EQ(claims["sid"], c.sid);
  }
}

// The scripted service the launcher's tests use pages its lists and starts
// one exam per key.
TEST_F(MockExamApiTest, TheScriptedServicePagesItsListsAndStartsOnePerKey) {
  signIn();
  // The scripted service is placed on the fixture's server, so the same client reaches it without
  // further set-up.
  test::MockExamV2Server v2(*server);
  const Json first = v2.addPaper(QStringLiteral("sub-rs"), QStringLiteral("objective"), QStringLiteral("2023年上半年 上午卷"));
  v2.addPaper(QStringLiteral("sub-rs"), QStringLiteral("objective"), QStringLiteral("2022年下半年 上午卷"));
  v2.addPaper(QStringLiteral("sub-rs"), QStringLiteral("objective"), QStringLiteral("模拟卷一"));
  // A paper of another kind, which must stay out of the "objective" list read below.
  v2.addPaper(QStringLiteral("sub-rs"), QStringLiteral("case"), QStringLiteral("2023年上半年 下午卷"));
  v2.addExam(QStringLiteral("sub-rs"), first, QStringLiteral("active"));
  const auto api = openApi();

  QStringList titles;
  Json operation = {{"type", "papers"}, {"subjectId", "sub-rs"}, {"kind", "objective"}, {"limit", 2}};
  int pages = 0;
  // The limit of five keeps a cursor that does not advance from looping for ever. The break skips
  // the increment, so pages counts the steps to a next page and not the answers.
  for (; pages < 5; ++pages) {
    const Json answer = test::waitFor(api->request(mockExamRequest(operation)));
    for (const Json& item : answer["items"]) {
      titles << MockExamPaper::parse(item, QStringLiteral("sub-rs"), QStringLiteral("objective")).title;
    }
    if (answer["nextAfterId"].is_null()) break;
    // The cursor from one answer is put into the same operation, so subject, kind and limit stay
    // equal across pages.
    operation["afterId"] = answer["nextAfterId"];
  }
  // Three matching papers at two per page take two answers, which is one step onward.
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(titles, QStringList({QStringLiteral("2023年上半年 上午卷"), QStringLiteral("2022年下半年 上午卷"),
                                 QStringLiteral("模拟卷一")}));

  const Json history = test::waitFor(api->request(mockExamRequest(Json{{"type", "history"}, {"subjectId", "sub-rs"}})));
  ASSERT_EQ(history["items"].size(), 1u);
  const MockExamPaper exam = MockExamPaper::parseHistory(history["items"][0], QStringLiteral("sub-rs"));
  // The history entry is read back by the exam's id, and the paper inside the answer must be the
  // one the exam was added with.
  const Json read = test::waitFor(api->request(mockExamRequest(Json{{"type", "read"}, {"id", exam.id.toStdString()}})));
  EXPECT_EQ(read["paper"]["id"], first["id"]);

  const Json start = {{"type", "start"}, {"subjectId", "sub-rs"}, {"paperId", first["id"]}, {"idempotencyKey", "k-1"}};
  const Json once = test::waitFor(api->request(mockExamRequest(start)));
  // The same key is sent again, and the same exam id must come back instead of a second exam.
  EXPECT_EQ(test::waitFor(api->request(mockExamRequest(start)))["id"], once["id"]);

  // A reply entered for a path takes the place of the service's usual answer, which lets tests
  // script a failure. The client passes on both its reason and its 503.
  v2.replies.insert(QStringLiteral("/v2/mock-exams/capabilities"),
                    ScriptedReply::plain(Json{{"code", 1}, {"msg", "maintenance"}}, 503));
  EXPECT_EQ(outcome(api->request(getOf(kCapabilities))), std::make_pair(QStringLiteral("maintenance"), 503));
}

}  // namespace
}  // namespace pellbrook
