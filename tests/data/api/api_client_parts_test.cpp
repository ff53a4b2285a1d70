/*
 * Checks that an API client handed its own token store and session uses those in place of the
 * app's. The fixture builds such a client against the scripted server and shares an in-memory
 * store and a recording session with it, so a test can set up credentials beforehand and inspect
 * them afterwards. The proof has two sides: the requests the server recorded carry tokens from the
 * client's own store, and the app's stored token stays unchanged.
 */
#include "data/api/api_client_parts.h"

#include <gtest/gtest.h>

#include "api_server_kit/api_protocol.h"
#include "data/api/api_client.h"
#include "data/storage/secure_storage_service.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::ScriptedReply;

// Credentials kept in memory, apart from the app's secure store.
class MemoryTokenStore : public ApiTokenStore {
 public:
  static inline const QString kDeviceId = QStringLiteral("proxy-device-0000000000000000001");
  // Public, so a test can plant credentials before a request and look at them after it.
  std::optional<QString> access;
  std::optional<QString> refresh;
  std::optional<qint64> ver;
  bool guest = false;

  // Copies: `co_return member` would move out of the member.
  QCoro::Task<std::optional<QString>> getAccessToken() override {
    std::optional<QString> token = access;
    co_return token;
  }
  QCoro::Task<std::optional<QString>> getRefreshToken() override {
    std::optional<QString> token = refresh;
    co_return token;
  }
  QCoro::Task<QString> getDeviceId() override { co_return kDeviceId; }
  QCoro::Task<bool> isGuest() override { co_return guest; }
  // There is a record only when an access token is present; a missing refresh token becomes an
  // empty string in it.
  QCoro::Task<std::optional<AuthTokens>> readTokens() override {
    std::optional<AuthTokens> record;
    if (access) record = AuthTokens{*access, kDeviceId, refresh.value_or(QString())};
    co_return record;
  }
  QCoro::Task<> saveTokens(QString accessToken, QString refreshToken) override {
    access = std::move(accessToken);
    refresh = std::move(refreshToken);
    co_return;
  }
  // Compare and swap: the new pair is written only if the stored record still equals the expected
  // one. It returns false when the tokens were cleared or replaced in the meantime, so a late
  // refresh cannot overwrite newer credentials.
  QCoro::Task<bool> replaceTokens(AuthTokens expected, AuthTokens next) override {
    const auto current = co_await readTokens();
    if (!current || !(*current == expected)) co_return false;
    access = next.accessToken;
    refresh = next.refreshToken;
    co_return true;
  }
  QCoro::Task<> saveVer(qint64 value) override {
    ver = value;
    co_return;
  }
  QCoro::Task<> saveIsGuest(bool value) override {
    guest = value;
    co_return;
  }
  // Unlike clearTokens, this also drops the guest flag. Neither of them touches ver.
  QCoro::Task<> clearAuth() override {
    access.reset();
    refresh.reset();
    guest = false;
    co_return;
  }
  QCoro::Task<> clearTokens() override {
    access.reset();
    refresh.reset();
    co_return;
  }
};

// Stands in for the app's session: it answers from a flag the test sets and counts the
// notifications it receives.
class RecordingSession : public ApiSession {
 public:
  bool signedInUser = false;
  int signOuts = 0;
  int refreshFailures = 0;

  bool hasSignedInUser() override { return signedInUser; }
  void signedOut() override { ++signOuts; }
  QCoro::Task<> tokenRefreshFailed() override {
    ++refreshFailures;
    co_return;
  }
};

// A client given its own credentials and session keeps to them: the app's
// secure store and session are neither read nor written.
class ApiClientPartsTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    // The base fixture has to run first, since the routes and the base address below need its
    // server.
    ApiTestFixture::SetUp();
    server->on(QStringLiteral("GET"), QStringLiteral("/v1/items"),
               [](const test::RecordedRequest&) { return ScriptedReply::ok(Json{{"total", 2}}); });
    ApiClient::Options options;
    options.baseUrl = server->baseUrl();
    // Both pointers are shared with the client, so the test sees what the client writes.
    options.tokens = tokens;
    options.session = session;
    own = std::make_unique<ApiClient>(options);
  }
  void TearDown() override {
    // The client goes before the base fixture is torn down, the reverse of the order in SetUp.
    own.reset();
    ApiTestFixture::TearDown();
  }

  std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>();
  std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
  std::unique_ptr<ApiClient> own;
};

TEST_F(ApiClientPartsTest, AGuestLoginLandsInTheClientsOwnStore) {
  // With no token stored and no signed-in user, the client has to log in as a guest before it can
  // send this request.
  test::waitFor(own->get(QStringLiteral("/v1/items")));
  ASSERT_EQ(server->requestCount(QStringLiteral("/v1/auth/guest")), 1);
  EXPECT_EQ(server->requests(QStringLiteral("/v1/auth/guest")).first().body["DeviceId"],
            "proxy-device-0000000000000000001");
  // An ASSERT, because the token is dereferenced further down.
  ASSERT_TRUE(tokens->access);
  EXPECT_TRUE(tokens->guest);
  EXPECT_EQ(server->requests(QStringLiteral("/v1/items")).first().bearerToken(), *tokens->access);
  EXPECT_FALSE(storedAccessToken()) << "the app's secure store is untouched";
}

TEST_F(ApiClientPartsTest, ARememberedUserOfTheSessionGoesWithoutAGuestLogin) {
  session->signedInUser = true;
  // The request goes out without a token, so the server must accept it that way.
  server->setRequireAuth(false);
  test::waitFor(own->get(QStringLiteral("/v1/items")));
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/auth/guest")), 0);
  EXPECT_FALSE(server->requests(QStringLiteral("/v1/items")).first().hasHeader(QStringLiteral("Authorization")));
}

TEST_F(ApiClientPartsTest, RefreshReadsAndWritesTheOwnStore) {
  // Thirty seconds left is short enough for the client to refresh before it sends the request.
  const auto issued = server->issueTokens(nowSeconds() + 30);
  tokens->access = issued.accessToken;
  tokens->refresh = issued.refreshToken;
  storeTokens(server->issueTokens(), true);  // the app's own session, which must stay as it is
  const auto appToken = storedAccessToken();
  test::waitFor(own->get(QStringLiteral("/v1/items")));
  ASSERT_EQ(server->requestCount(QStringLiteral("/v1/auth/refresh")), 1);
  EXPECT_EQ(server->requests(QStringLiteral("/v1/auth/refresh")).first().body["RefreshToken"],
            issued.refreshToken.toStdString());
  EXPECT_NE(tokens->access, issued.accessToken);
  // The field starts out empty, so the value was saved in the course of this request.
  EXPECT_EQ(tokens->ver, 7);
  EXPECT_EQ(server->requests(QStringLiteral("/v1/items")).first().bearerToken(), *tokens->access);
  EXPECT_EQ(storedAccessToken(), appToken);
}

TEST_F(ApiClientPartsTest, TheSessionHearsOfASignOutAndOfAFailedRefresh) {
  tokens->access = server->issueTokens().accessToken;
  // A successful reply whose data says isLogin false is what counts as a sign-out.
  server->replyJson(QStringLiteral("GET"), QStringLiteral("/v1/me"), protocol::envelope(Json{{"isLogin", false}}));
  test::waitFor(own->get(QStringLiteral("/v1/me")));
  EXPECT_EQ(session->signOuts, 1);

  session->signedInUser = true;
  const auto expiring = server->issueTokens(nowSeconds() + 30);
  tokens->access = expiring.accessToken;
  tokens->refresh = expiring.refreshToken;
  // The refresh fails for a signed-in user, so the request fails too and the session is told once;
  // there is no fallback to a guest login.
  server->rejectRefresh(QStringLiteral("server_busy"));
  EXPECT_THROW(test::waitFor(own->get(QStringLiteral("/v1/items"))), ApiError);
  EXPECT_EQ(session->refreshFailures, 1);
}

}  // namespace
}  // namespace pellbrook
