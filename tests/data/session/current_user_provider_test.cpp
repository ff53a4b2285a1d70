/*
 * Drives a CurrentUserNotifier against a scripted server and checks what sign-ins, refreshes,
 * sign-outs and start-ups leave in memory, secure storage, the preferences cache and the request
 * log. The fixture's handlers read its delay and override fields when a request comes in, so a
 * test can change them midway and hold one reply back past a competing call. Handlers that issue
 * tokens also record the access token, and comparing those lists with the stored token shows whose
 * reply won. Most races follow one pattern: start a slow call, wait until the server has seen it,
 * act, then let the late reply arrive. A derived fixture adds the outside identity services on the
 * same server and container.
 */
#include "data/session/current_user_provider.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/auth/vendor_login.h"
#include "core/errors/app_error.h"
#include "data/storage/app_session.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/wechat_config_service.h"
#include "support/api_test_fixture.h"
#include "support/model_printers.h"
#include "support/fake_wechat_sdk.h"
#include "support/qt_printers.h"
#include "support/scripted_method_channel.h"
#include "support/failure.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::failureOf;

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::ScriptedReply;

// Keeps each call as one line of text, so a test can look for an entry such as signIn:u1:PHONE.
// Neither coroutine suspends, so an entry is there as soon as the call has been made.
class RecordingAnalytics final : public UserSessionAnalytics {
 public:
  QCoro::Task<> signIn(QString userId, QString provider) override {
    calls << QStringLiteral("signIn:%1:%2").arg(userId, provider);
    co_return;
  }
  QCoro::Task<> signOff() override {
    calls << QStringLiteral("signOff");
    co_return;
  }
  QStringList calls;
};

class CurrentUserTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    analytics = std::make_shared<RecordingAnalytics>();
    server->on("POST", "/v1/auth/login/phone", [this](const RecordedRequest&) {
      // Each login request gets its own token pair, so loginTokens.value(1) belongs to the second
      // login of a test and can be told from the first.
      const auto tokens = server->issueTokens();
      loginTokens << tokens.accessToken;
      Json data = {{"access_token", tokens.accessToken.toStdString()},
                   {"refresh_token", tokens.refreshToken.toStdString()},
                   {"sid", "s1"},
                   {"ver", 3}};
      // Overrides replace single keys of a complete reply: with {"sid", nullptr} only sid becomes
      // null, while both tokens and ver stay valid. A failure can then be put down to that one
      // field.
      for (auto it = loginOverrides.begin(); it != loginOverrides.end(); ++it) data[it.key()] = it.value();
      return ScriptedReply::ok(data).delayed(loginDelayMs);
    });
    server->on("GET", "/v1/auth/user",
               [this](const RecordedRequest&) { return ScriptedReply::ok(userJson).delayed(userDelayMs); });
    server->on("POST", "/v1/auth/logout",
               [this](const RecordedRequest&) { return ScriptedReply::ok().delayed(logoutDelayMs); });
    server->on("POST", "/v1/auth/guest", [this](const RecordedRequest&) {
      const auto tokens = server->issueTokens();
      guestTokens << tokens.accessToken;
      return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                    {"refresh_token", tokens.refreshToken.toStdString()},
                                    {"sid", "guest-sid"},
                                    {"ver", 1}})
          .delayed(guestDelayMs);
    });
    container = makeContainer();
  }
  void TearDown() override {
    // The container goes first because its services use the client and the server replies that the
    // base fixture provides.
    container->dispose();
    ApiTestFixture::TearDown();
  }

  // Each call builds a separate container over the same server, client and stored data. A second
  // container therefore plays the next start of the app: new notifiers, but the tokens and
  // preferences the first one left.
  std::shared_ptr<state::Container> makeContainer() {
    return std::make_shared<state::Container>(std::vector<state::Override>{
        authServiceOnClient(),
        wechatConfigServiceProvider.overrideWith([this](state::Ref&) {
          return std::make_shared<WechatConfigService>(
              std::make_shared<WechatConfigApiService>(*client), wechatSdk,
              WechatConfigService::Defaults{wechatDefaultAppId, QStringLiteral("https://api.example/ql/")});
        }),
        currentUserProvider.overrideWith([this](state::Ref& ref) {
          auto collaborators = CurrentUserNotifier::Collaborators::defaults();
          collaborators.analytics = analytics;
          collaborators.analyticsTimeout = 200ms;
          // Well above the longest guest delay used here, 400 ms, so a delayed guest reply still
          // arrives within the limit and its late landing is what gets tested.
          collaborators.guestSessionTimeout = 2000ms;
          return std::make_shared<CurrentUserNotifier>(ref.shared(), collaborators);
        })});
  }

  // The notifier of `c`, once its start-up restore has ended.
  std::shared_ptr<CurrentUserNotifier> restored(state::Container& c) {
    auto notifier = c.read(currentUserProvider);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. A
    // restore that never ends is recorded as a failure and the test goes on with the notifier.
    EXPECT_TRUE(test::waitUntil([&] { return notifier->restored(); }));
    return notifier;
  }
  // Waits for the restore before it counts, so a user request of the start-up is not mistaken for
  // one of the login. The check is on the increase, since tests that loop call this with earlier
  // requests already logged.
  std::shared_ptr<CurrentUserNotifier> signedInNotifier() {
    auto notifier = restored(*container);
    const int before = server->requestCount("/v1/auth/user");
    test::waitFor(notifier->login("13800000000", "pw"));
    // The sign-in read the user once, and no warm-up reads it again.
    QTest::qWait(50);
    EXPECT_EQ(server->requestCount("/v1/auth/user"), before + 1);
    return notifier;
  }

  // Looks into the secure store's own map without going through the service under test. An absent
  // key gives nullopt and an empty text gives an empty string, so a removed entry can be told from
  // a blank one.
  std::optional<QString> stored(const char* key) const {
    const auto& values = store->values();
    const auto it = values.constFind(QString::fromLatin1(key));
    return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
  }
  // Tells only that the key exists. Where the content matters, tests load the cached user and
  // compare it with the notifier's state.
  bool userCached() const { return prefs->contains(StorageService::kUserDataKey); }
  // The background part of a logout has ended once it logged its last line
  // or stopped; these tests wait for its visible end instead.
  bool guestSessionStored() const { return stored("is_guest") == QStringLiteral("true"); }

  std::shared_ptr<RecordingAnalytics> analytics;
  std::shared_ptr<test::FakeWechatSdk> wechatSdk = std::make_shared<test::FakeWechatSdk>();
  QString wechatDefaultAppId = QStringLiteral("wx-default");
  std::shared_ptr<state::Container> container;
  Json userJson = {{"id", "u1"}, {"nickname", "小青"}, {"mobile", "138"}, {"gold", 10}, {"hasPassword", false}};
  // Merged into the phone login reply at each request; an empty object leaves the reply complete.
  Json loginOverrides = Json::object();
  QStringList loginTokens;
  QStringList guestTokens;
  // The delays are in milliseconds and are read when a request is handled. A change reaches later
  // requests but not a reply already on its way.
  int loginDelayMs = 0;
  int userDelayMs = 0;
  int logoutDelayMs = 0;
  int guestDelayMs = 0;
};

TEST_F(CurrentUserTest, LoginCommitsTheUserItsTokensAndItsCache) {
  auto notifier = signedInNotifier();
  ASSERT_TRUE(notifier->state());
  EXPECT_EQ(notifier->state()->id, "u1");
  EXPECT_EQ(stored("access_token"), loginTokens.value(0));
  EXPECT_EQ(stored("sid"), "s1");
  EXPECT_EQ(stored("ver"), "3");
  EXPECT_EQ(stored("is_guest"), "false");
  // This tests the optional itself, so the key has to be gone; a stored text "false" would fail
  // here, unlike is_guest above, which is kept with that text.
  EXPECT_FALSE(stored("explicitly_signed_out"));
  EXPECT_EQ(test::waitFor(StorageService::loadUser()), notifier->state());
  // Polled, so the test holds whether the analytics call is made before login returns or shortly
  // after.
  EXPECT_TRUE(test::waitUntil([&] { return analytics->calls.contains("signIn:u1:PHONE"); }));
}

TEST_F(CurrentUserTest, ASignInReplyIsCheckedBeforeAnythingIsStored) {
  struct Case {
    const char* what;
    Json overrides;
    QString failure;  // "" = signed in
    std::optional<QString> storedVer;
  };
  // Each case spoils or varies one field. A null sid, the literal text null, blank text and the
  // non-numeric "x7" all count as missing. An accepted ver may be text or a number: " 7 " is
  // trimmed to 7, and 8.9 is cut to 8, not rounded to 9.
  const std::vector<Case> cases = {
      {"no sid", Json{{"sid", nullptr}}, "PHONE 登录失败: 缺少 sid", std::nullopt},
      {"access token the text null", Json{{"access_token", "null"}}, "PHONE 登录失败: 缺少 access_token",
       std::nullopt},
      {"blank refresh token", Json{{"refresh_token", "  "}}, "PHONE 登录失败: 缺少 refresh_token", std::nullopt},
      {"ver not a number", Json{{"ver", "x7"}}, "PHONE 登录失败: 缺少 ver", std::nullopt},
      {"ver as the text 7", Json{{"ver", " 7 "}}, "", QStringLiteral("7")},
      {"ver as a fraction", Json{{"ver", 8.9}}, "", QStringLiteral("8")},
  };
  auto notifier = restored(*container);
  for (const auto& c : cases) {
    // Empties the stored session, so a token or ver from one case cannot pass for the result of
    // the next. The notifier itself is shared by all cases; keep the refused ones before the
    // accepted ones, because signedIn must be false after a refusal.
    test::waitFor(SecureStorageService::clearAuth());
    loginOverrides = c.overrides;
    QString failure;
    try {
      test::waitFor(notifier->login("138", "pw"));
    } catch (const AppError& e) {
      failure = e.message();
    }
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_EQ(stored("ver"), c.storedVer) << c.what;
    // An empty expected failure doubles as the mark of a successful sign-in, so a token must be
    // stored exactly when no error is expected.
    EXPECT_EQ(stored("access_token").has_value(), c.failure.isEmpty()) << c.what << ": no token on a failure";
    EXPECT_EQ(notifier->signedIn(), c.failure.isEmpty()) << c.what;
  }
}

TEST_F(CurrentUserTest, ARefusedLoginPassesTheServersMessageOnAndLeavesNoSession) {
  auto notifier = restored(*container);
  // The non-zero code is the refusal. Its msg reaches the caller unchanged, without the "PHONE
  // 登录失败" prefix that an accepted but incomplete reply gets.
  server->replyJson("POST", "/v1/auth/login/phone", Json{{"code", 1}, {"msg", "密码错误"}});
  QString failure;
  try {
    test::waitFor(notifier->login("138", "bad"));
  } catch (const AppError& e) {
    failure = e.message();
  }
  EXPECT_EQ(failure, "密码错误");
  EXPECT_FALSE(notifier->signedIn());
  EXPECT_FALSE(stored("access_token"));
}

TEST_F(CurrentUserTest, LogoutEndsTheServerSessionWithItsOwnTokenThenOpensAGuestSession) {
  auto notifier = signedInNotifier();
  // Read before the sign-out, because the guest session later puts its own token under the same
  // key.
  const QString userToken = *stored("access_token");
  test::waitFor(notifier->logout());
  EXPECT_FALSE(notifier->signedIn()) << "signed out at once";
  EXPECT_FALSE(userCached());

  // The request left before the clean-up; it reaches the server a moment later.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/logout") == 1; }));
  const auto logouts = server->requests("/v1/auth/logout");
  EXPECT_EQ(logouts.front().bearerToken(), userToken) << "the server is told which session ends";

  ASSERT_TRUE(test::waitUntil([&] { return guestSessionStored(); }));
  EXPECT_EQ(stored("access_token"), guestTokens.value(0));
  EXPECT_EQ(stored("explicitly_signed_out"), "true") << "the next start stays signed out";
  EXPECT_FALSE(notifier->signedIn());
  // Checked without polling, so it also requires signOff to have been called by the time the guest
  // session is stored.
  EXPECT_TRUE(analytics->calls.contains("signOff"));

  // Next start: the guest session stays, nobody is signed in.
  auto nextStart = makeContainer();
  // This restore finds a valid token together with is_guest and explicitly_signed_out. It has to
  // keep the token for requests and still show no user.
  auto next = restored(*nextStart);
  EXPECT_FALSE(next->signedIn());
  EXPECT_EQ(stored("access_token"), guestTokens.value(0));
  nextStart->dispose();
}

TEST_F(CurrentUserTest, LoginThenLogoutRacingLeavesNobodySignedIn) {
  auto notifier = restored(*container);
  // The reply takes 300 ms, which leaves room for a whole logout() call between the login's
  // request and its answer.
  loginDelayMs = 300;
  // Kept without waiting: a QCoro task starts running when it is called, so the request goes out
  // while the test goes on to the logout.
  auto login = notifier->login("138", "pw");
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/login/phone") == 1; }));
  test::waitFor(notifier->logout());
  EXPECT_NO_THROW(test::waitFor(std::move(login))) << "the older attempt stops quietly";
  ASSERT_TRUE(test::waitUntil([&] { return guestSessionStored(); }));
  EXPECT_FALSE(notifier->signedIn());
  // The handler recorded this token before it delayed the reply, so the list is not empty and the
  // comparison is with a token the server really issued.
  EXPECT_NE(stored("access_token"), loginTokens.value(0)) << "the late login stored nothing";
  EXPECT_NE(stored("sid"), "s1");
  EXPECT_FALSE(userCached());
  // The overtaken login has to stop before its next step, which would be reading the user.
  EXPECT_EQ(server->requestCount("/v1/auth/user"), 0);
}

TEST_F(CurrentUserTest, ALateRefreshAfterLogoutCommitsNothing) {
  auto notifier = signedInNotifier();
  userDelayMs = 300;
  auto refresh = notifier->refreshUser(notifier->sessionEpoch());
  // The first request came from the sign-in, the second from this refresh. Waiting for it makes
  // sure the refresh is in flight, with its epoch already taken, when the logout begins.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/user") == 2; }));
  test::waitFor(notifier->logout());
  test::waitFor(std::move(refresh));
  EXPECT_FALSE(notifier->signedIn());
  EXPECT_FALSE(userCached());
}

// A refresh that names no session (a page asking who is signed in) is still
// the session's it began in: one in flight when the sign-out starts, or one
// a listener starts as the sign-out clears the user (while the ended
// session's token is still stored), brings nobody back.
TEST_F(CurrentUserTest, ARefreshWithoutAnEpochNeverBringsBackASignedOutUser) {
  for (const bool startedBySignOut : {false, true}) {
    SCOPED_TRACE(startedBySignOut ? "started as the user is cleared" : "in flight at the sign-out");
    auto notifier = signedInNotifier();
    std::optional<QCoro::Task<>> refresh;
    QMetaObject::Connection onClear;
    if (startedBySignOut) {
      // Starts the refresh from inside the sign-out's own signal, when the user is gone but the
      // token may still be stored. The !refresh guard keeps it to one, since changed can fire
      // again while nobody is signed in and a second emplace would destroy the running task.
      onClear = QObject::connect(notifier.get(), &CurrentUserNotifier::changed, notifier.get(), [&] {
        if (!notifier->signedIn() && !refresh) refresh.emplace(notifier->refreshUser(std::nullopt, false));
      });
    } else {
      userDelayMs = 300;
      // The sign-in has already asked for the user, so the wait below is for an increase over this
      // count and not for a fixed number.
      const int asked = server->requestCount("/v1/auth/user");
      refresh.emplace(notifier->refreshUser(std::nullopt, false));
      ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/user") > asked; }));
    }
    test::waitFor(notifier->logout());
    // In the sign-out pass only the changed signal fills this, so the assertion also proves that
    // the listener ran. It has to come before the dereference below.
    ASSERT_TRUE(refresh.has_value());
    test::waitFor(std::move(*refresh));
    // The listener refers to locals of this pass and must be gone before they are. In the other
    // pass the connection was never made, and disconnecting an empty one does nothing but return
    // false.
    QObject::disconnect(onClear);
    ASSERT_TRUE(test::waitUntil([&] { return guestSessionStored(); }));
    QTest::qWait(50);
    EXPECT_FALSE(notifier->signedIn());
    EXPECT_FALSE(userCached());
    userDelayMs = 0;
    // The next pass needs a notifier with a restore and an epoch of its own, so the container is
    // replaced as in a restart.
    container->dispose();
    container = makeContainer();
  }
}

TEST_F(CurrentUserTest, TheStartUpRefreshDoesNotBringBackAUserWhoSignedOutMeanwhile) {
  // Tokens and cached user must be stored before the provider is first read, because that read
  // starts the restore. With both present the user appears from the cache while the server's
  // answer is still 300 ms away.
  storeTokens(server->issueTokens(), /*guest=*/false);
  cacheSignedInUser();
  userDelayMs = 300;
  auto notifier = container->read(currentUserProvider);
  ASSERT_TRUE(test::waitUntil([&] { return notifier->signedIn(); })) << "the cached user at once";
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/user") == 1; }));
  test::waitFor(notifier->logout());
  // The sign-out cuts into the restore, which must still report its end; otherwise callers that
  // wait for restored() would hang. The extra 50 ms let a late commit show itself.
  ASSERT_TRUE(test::waitUntil([&] { return notifier->restored(); }));
  QTest::qWait(50);
  EXPECT_FALSE(notifier->signedIn());
  EXPECT_FALSE(userCached());
}

TEST_F(CurrentUserTest, ASignInThatOvertakesTheStartUpRestoreStillEndsTheRestore) {
  // Tokens without a cached user: the restore waits on the server's user.
  storeTokens(server->issueTokens(), /*guest=*/false);
  userDelayMs = 300;
  auto notifier = container->read(currentUserProvider);
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/user") == 1; }));
  // Calls login directly, since signedInNotifier would first wait for the restore that this test
  // needs to overtake. The login's own user read is delayed by 300 ms too.
  test::waitFor(notifier->login("13800000000", "pw"));
  EXPECT_TRUE(test::waitUntil([&] { return notifier->restored(); })) << "the overtaken restore never ended";
  EXPECT_TRUE(notifier->signedIn());
}

TEST_F(CurrentUserTest, AGuestSessionStillInFlightNeverLandsOverANewLogin) {
  auto notifier = signedInNotifier();
  // Only the guest login is slow. The logout returns without it, so its request is still open when
  // the new login starts.
  guestDelayMs = 400;
  test::waitFor(notifier->logout());
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/guest") == 1; }));
  test::waitFor(notifier->login("138", "pw"));
  QTest::qWait(600);  // the guest reply has arrived meanwhile
  ASSERT_TRUE(notifier->state());
  // Index 1 is the login made after the sign-out; index 0 was used up by signedInNotifier. A guest
  // reply that landed late would show here as a token from guestTokens.
  EXPECT_EQ(stored("access_token"), loginTokens.value(1));
  EXPECT_EQ(stored("is_guest"), "false");
  // The sign-out set this mark and the new login has to remove it, or the next start would treat
  // the user as signed out.
  EXPECT_FALSE(stored("explicitly_signed_out"));
  EXPECT_TRUE(userCached());
}

// A request made while a sign-out opens its guest session waits for it: one
// guest login, and the request carries that session's token, never none and
// never one of its own that the sign-out would then replace.
TEST_F(CurrentUserTest, ARequestDuringASignOutWaitsForItsGuestSession) {
  auto notifier = signedInNotifier();
  server->on("GET", "/v1/probe", [](const RecordedRequest&) { return ScriptedReply::ok(Json::object()); });
  // Holding back the server's logout answer keeps the sign-out unfinished while the probe is sent
  // right after logout() returns.
  logoutDelayMs = 300;
  test::waitFor(notifier->logout());
  test::waitFor(client->get(QStringLiteral("/v1/probe")));
  QTest::qWait(600);  // the server's logout answered and the sign-out ended
  ASSERT_TRUE(guestSessionStored());
  // Two requests here would mean that the probe opened a guest session of its own beside the
  // sign-out's.
  EXPECT_EQ(server->requestCount("/v1/auth/guest"), 1);
  const auto probes = server->requests("/v1/probe");
  ASSERT_EQ(probes.size(), 1);
  EXPECT_EQ(probes.front().bearerToken(), stored("access_token").value_or(QString()));
}

TEST_F(CurrentUserTest, ASlowServerLogoutKeepsTheCacheOfALoginThatCommittedMeanwhile) {
  auto notifier = signedInNotifier();
  // The answer comes 400 ms after the request, when the second login has already committed. What
  // the sign-out does after that answer must leave the new user, cache and token alone.
  logoutDelayMs = 400;
  test::waitFor(notifier->logout());
  test::waitFor(notifier->login("138", "pw"));
  QTest::qWait(600);  // the server logout answered and cleared the cache once more
  EXPECT_TRUE(notifier->signedIn());
  EXPECT_EQ(test::waitFor(StorageService::loadUser()), notifier->state());
  EXPECT_EQ(stored("access_token"), loginTokens.value(1));
  // By the time the sign-out could go on to a guest session somebody is signed in again, so it
  // must not even ask for one.
  EXPECT_EQ(server->requestCount("/v1/auth/guest"), 0);
}

TEST_F(CurrentUserTest, RefreshGoldMergesTheServersProfileIntoTheCurrentUser) {
  auto notifier = restored(*container);
  QString failure;
  try {
    // Without a user this has to throw. Only ServiceError is caught, so an error of an unrelated
    // type would escape and fail the test.
    test::waitFor(notifier->refreshGold());
  } catch (const ServiceError& e) {
    failure = e.message();
  }
  EXPECT_EQ(failure, "用户未登录");

  notifier = signedInNotifier();
  // The reply differs in each field to show what is merged: nickname and gold are taken over,
  // while id stays u1 and hasPassword stays false, as they were at sign-in.
  userJson = {{"id", "other"}, {"nickname", "新名字"}, {"gold", 99}, {"hasPassword", true}};
  test::waitFor(notifier->refreshGold());
  ASSERT_TRUE(notifier->state());
  EXPECT_EQ(notifier->state()->id, "u1") << "identity stays";
  EXPECT_FALSE(notifier->state()->hasPassword);
  EXPECT_EQ(notifier->state()->nickname, "新名字");
  EXPECT_EQ(notifier->state()->gold, 99);
  EXPECT_EQ(test::waitFor(StorageService::loadUser()), notifier->state());

  const User before = *notifier->state();
  // Destroys the server, so the request cannot be answered. A failed refresh must keep the last
  // known user and not throw. Nothing after this line in the test may use server.
  server.reset();  // unreachable
  EXPECT_NO_THROW(test::waitFor(notifier->refreshGold()));
  EXPECT_EQ(notifier->state(), before);
}

// Ends the session on the device alone. It sets the same explicitly_signed_out mark as logout, but
// leaves no token at all, where logout goes on to a guest session.
TEST_F(CurrentUserTest, InvalidateSessionDropsTheLocalSessionWithoutAServerCall) {
  auto notifier = signedInNotifier();
  test::waitFor(notifier->invalidateSession());
  EXPECT_FALSE(notifier->signedIn());
  EXPECT_FALSE(userCached());
  EXPECT_FALSE(stored("access_token"));
  EXPECT_FALSE(stored("sid"));
  EXPECT_EQ(stored("explicitly_signed_out"), "true");
  // Gives a stray background request time to arrive; without the pause the two zero counts could
  // pass too early.
  QTest::qWait(50);
  EXPECT_EQ(server->requestCount("/v1/auth/logout"), 0);
  EXPECT_EQ(server->requestCount("/v1/auth/guest"), 0);
}

// A legacy session token an earlier version left in the preferences is taken
// into memory once per run; a sign-out of either kind forgets it there too.
TEST_F(CurrentUserTest, EverySignOutForgetsTheLegacySessionTokenHeldInMemory) {
  const QString legacyToken = QStringLiteral("legacy-token");
  // Has to be in the preferences before the notifier exists, since the start-up restore is what
  // takes it into memory.
  prefs->setString(StorageService::kSessionTokenKey, legacyToken);
  auto notifier = signedInNotifier();
  ASSERT_EQ(AppSession::instance().token(), legacyToken) << "the start-up restore took it";

  const std::pair<const char*, std::function<QCoro::Task<>()>> signOuts[] = {
      {"logout", [&] { return notifier->logout(); }},
      {"invalidateSession", [&] { return notifier->invalidateSession(); }},
  };
  for (const auto& [name, signOut] : signOuts) {
    SCOPED_TRACE(name);
    // The token is taken once per run, so each pass resets the singleton and writes the preference
    // again. Otherwise the second pass would start with an empty token and prove nothing.
    AppSession::instance().resetForTesting();
    prefs->setString(StorageService::kSessionTokenKey, legacyToken);
    test::waitFor(initAppSession());
    ASSERT_EQ(AppSession::instance().token(), legacyToken);
    // The first pass has already signed the user out, so invalidateSession runs here with nobody
    // signed in and must still forget the token.
    test::waitFor(signOut());
    EXPECT_TRUE(AppSession::instance().token().isEmpty());
  }
}

TEST_F(CurrentUserTest, StartUpRestoresOnlyWhatTheStoredSessionAllows) {
  // No token: a stale cache is dropped.
  cacheSignedInUser();
  auto first = restored(*container);
  EXPECT_FALSE(first->signedIn());
  EXPECT_FALSE(userCached());

  // A token but no cached user: the user is fetched and cached.
  storeTokens(server->issueTokens(), /*guest=*/false);
  auto second = makeContainer();
  // The first start dropped the cached user, so this one has only the tokens and must get the user
  // from the server before its restore ends.
  auto fetched = restored(*second);
  ASSERT_TRUE(fetched->state());
  EXPECT_EQ(fetched->state()->id, "u1");
  EXPECT_TRUE(userCached());
  second->dispose();
}

// ---- outside identity services ----

class ExternalSignInTest : public CurrentUserTest {
 protected:
  void SetUp() override {
    CurrentUserTest::SetUp();
    // The server's wx-server differs from the built-in wx-default, so the AppId in a request shows
    // which of the two was used.
    server->replyJson("POST", "/v1/init/wx-config",
                      Json{{"code", 0}, {"msg", "ok"}, {"data", {{"wxAppId", "wx-server"}, {"universalLink", "https://l/"}}}});
    for (const char* path : {"/v1/auth/wechat-login", "/v1/auth/external-login", "/v1/auth/login/apple"}) {
      server->on("POST", path, [this](const RecordedRequest&) {
        const auto tokens = server->issueTokens();
        externalTokens << tokens.accessToken;
        Json data = {{"access_token", tokens.accessToken.toStdString()},
                     {"refresh_token", tokens.refreshToken.toStdString()},
                     {"sid", "ext-sid"},
                     {"ver", 5}};
        for (auto it = externalOverrides.begin(); it != externalOverrides.end(); ++it) data[it.key()] = it.value();
        // Decided after the token was issued and recorded, so externalTokens also grows for
        // refused requests and its size is not a count of successful logins.
        if (externalRefusal) return ScriptedReply::refuse(*externalRefusal);
        return ScriptedReply::ok(data);
      });
    }
    server->on("POST", "/v1/auth/external-bind", [](const RecordedRequest&) { return ScriptedReply::ok(); });
  }

  // A phone-maker adapter whose native side answers as a Xiaomi package would.
  std::shared_ptr<NativeVendorLoginAdapter> xiaomiAdapter() {
    auto channel = std::make_shared<test::ScriptedMethodChannel>(kVendorAuthChannel);
    channel->answers.insert("getState", [](const QVariant&) {
      return QVariant(QVariantMap{{"flavor", "xiaomi"}, {"sdkIncluded", true}, {"configured", true}, {"available", true}});
    });
    channel->answers.insert("authorize", [](const QVariant&) {
      return QVariant(QVariantMap{{"authorizationCode", "mi-code"}, {"providerAppId", "mi-app"}});
    });
    return std::make_shared<NativeVendorLoginAdapter>(channel);
  }


  Json externalOverrides = Json::object();
  // Unset accepts the login. A set but empty text refuses it without a message, which brings out
  // the client's own wording.
  std::optional<QString> externalRefusal;
  QStringList externalTokens;
};

TEST_F(ExternalSignInTest, WechatLoginUsesTheConfiguredAppIdAndCommitsTheUser) {
  auto notifier = restored(*container);
  test::waitFor(notifier->wechatLogin("wx-code"));
  ASSERT_TRUE(notifier->state());
  EXPECT_EQ(notifier->state()->id, "u1");
  const auto requests = server->requests("/v1/auth/wechat-login");
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests.front().body.value("AppId", ""), "wx-server");
  EXPECT_EQ(requests.front().body.value("Code", ""), "wx-code");
  EXPECT_EQ(stored("access_token"), externalTokens.value(0));
  EXPECT_EQ(stored("sid"), "ext-sid");
  EXPECT_EQ(test::waitFor(StorageService::loadUser()), notifier->state());
  EXPECT_TRUE(test::waitUntil([&] { return analytics->calls.contains("signIn:u1:WECHAT"); }));
  test::waitFor(notifier->wechatLogin("wx-code-2"));
  // Two logins but one configuration request: the second login uses what the first one registered.
  EXPECT_EQ(server->requestCount("/v1/init/wx-config"), 1) << "a registered configuration is not fetched again";
}

TEST_F(ExternalSignInTest, AFailedWechatLoginSignsOutButAFailedVendorOrAppleLoginLeavesTheUser) {
  struct Case {
    const char* what;
    std::function<QCoro::Task<>(CurrentUserNotifier&)> call;
    Json overrides;
    std::optional<QString> refusal;
    QString failure;
    bool stillSignedIn;
  };
  // In the refusal column QString() refuses without a message and std::nullopt accepts. The last
  // column holds the difference: a failed WeChat login ends the session that was there before,
  // while the vendor and Apple logins leave its user and token in place.
  const std::vector<Case> cases = {
      {"wechat refused", [](CurrentUserNotifier& n) { return n.wechatLogin("c"); }, Json::object(), QString(),
       "微信登录失败", false},
      {"wechat without sid", [](CurrentUserNotifier& n) { return n.wechatLogin("c"); }, Json{{"sid", nullptr}},
       std::nullopt, "WECHAT 登录失败: 缺少 sid", false},
      {"vendor without sid", [this](CurrentUserNotifier& n) { return n.externalLogin(xiaomiAdapter()); },
       Json{{"sid", nullptr}}, std::nullopt, "XIAOMI 登录失败: 缺少 sid", true},
      {"vendor refused", [this](CurrentUserNotifier& n) { return n.externalLogin(xiaomiAdapter()); }, Json::object(),
       QString(), "小米账号登录失败", true},
      {"apple without sid",
       [](CurrentUserNotifier& n) { return n.appleLogin("c", std::nullopt, "token", "apple-user"); },
       Json{{"sid", nullptr}}, std::nullopt, "APPLE 登录失败: 缺少 sid", true},
  };
  for (const auto& c : cases) {
    // Signs in anew for each case because a failed WeChat login leaves nobody signed in. The token
    // is read after it, since each phone login stores a new one.
    auto notifier = signedInNotifier();
    ASSERT_TRUE(notifier->signedIn()) << c.what;
    const auto tokenBefore = stored("access_token");
    externalOverrides = c.overrides;
    externalRefusal = c.refusal;
    EXPECT_EQ(failureOf(c.call(*notifier)), c.failure) << c.what;
    EXPECT_EQ(notifier->signedIn(), c.stillSignedIn) << c.what;
    if (c.stillSignedIn) {
      EXPECT_EQ(stored("access_token"), tokenBefore) << c.what << ": nothing was stored";
    }
  }
}

TEST_F(ExternalSignInTest, VendorLoginSignsInUnderTheProvidersName) {
  auto notifier = restored(*container);
  // Starts from a stored "true", so the "false" checked below must have been written by this
  // login.
  test::waitFor(SecureStorageService::saveIsGuest(true));
  test::waitFor(notifier->externalLogin(xiaomiAdapter()));
  ASSERT_TRUE(notifier->signedIn());
  const auto logins = server->requests("/v1/auth/external-login");
  ASSERT_EQ(logins.size(), 1);
  EXPECT_EQ(logins.front().body.value("Provider", ""), "XIAOMI");
  EXPECT_EQ(logins.front().body.value("AuthorizationCode", ""), "mi-code");
  EXPECT_EQ(logins.front().body.value("ProviderAppId", ""), "mi-app");
  EXPECT_EQ(stored("is_guest"), "false");
  EXPECT_TRUE(test::waitUntil([&] { return analytics->calls.contains("signIn:u1:XIAOMI"); }));
}

TEST_F(ExternalSignInTest, BindingSendsTheCredentialAndTouchesNeitherUserNorTokens) {
  auto notifier = signedInNotifier();
  const auto tokenBefore = stored("access_token");
  const int epochBefore = notifier->sessionEpoch();
  test::waitFor(notifier->bindWechat("bind-code"));
  test::waitFor(notifier->bindApple("apple-code", "id-token", "apple-user"));
  test::waitFor(notifier->bindExternalIdentity(xiaomiAdapter()));
  const auto binds = server->requests("/v1/auth/external-bind");
  ASSERT_EQ(binds.size(), 3);
  // Compares the whole body, so an extra field would fail. The key differs from run to run and is
  // copied from the request itself; a request without one still fails, because the expected body
  // always has that field.
  EXPECT_EQ(binds[0].body,
            (Json{{"IdempotencyKey", binds[0].body.value("IdempotencyKey", "")}, {"Provider", "WECHAT"},
                  {"AuthorizationCode", "bind-code"}, {"ProviderAppId", "wx-server"}}));
  EXPECT_EQ(binds[1].body.value("Provider", ""), "APPLE");
  EXPECT_EQ(binds[1].body.value("IdentityToken", ""), "id-token");
  EXPECT_EQ(binds[1].body.value("UserIdentifier", ""), "apple-user");
  EXPECT_EQ(binds[2].body.value("Provider", ""), "XIAOMI");
  EXPECT_EQ(stored("access_token"), tokenBefore);
  // A refresh may name the epoch it belongs to, so binding must not move it; a moved epoch would
  // mark the session as a different one.
  EXPECT_EQ(notifier->sessionEpoch(), epochBefore);
  EXPECT_TRUE(notifier->signedIn());
}

TEST_F(ExternalSignInTest, BindWechatWithoutAnAppIdSendsNothing) {
  wechatDefaultAppId.clear();
  // The server's id is a single blank and the default is empty, so neither is usable. Both calls
  // must stop with the same message before anything is sent.
  server->replyJson("POST", "/v1/init/wx-config", Json{{"code", 0}, {"msg", "ok"}, {"data", {{"wxAppId", " "}}}});
  // The default id is handed over when the provider builds the configuration service. A new
  // container makes sure that service is built with the cleared value.
  container->dispose();
  container = makeContainer();
  auto notifier = restored(*container);
  EXPECT_EQ(failureOf(notifier->bindWechat("c")), "微信 AppId 未配置");
  EXPECT_EQ(failureOf(notifier->wechatLogin("c")), "微信 AppId 未配置");
  EXPECT_EQ(server->requestCount("/v1/auth/external-bind"), 0);
  EXPECT_EQ(server->requestCount("/v1/auth/wechat-login"), 0);
}

TEST_F(ExternalSignInTest, HuaweiProfileSyncCommitsTheReturnedUser) {
  auto notifier = signedInNotifier();
  server->replyJson("POST", "/v1/auth/huawei-profile",
                    Json{{"code", 0}, {"msg", "ok"}, {"data", {{"id", "u1"}, {"nickname", "华为昵称"}, {"huaweiUnionId", "un"}}}});
  const User user = test::waitFor(notifier->huaweiProfileSync("c", "https://a/p.png", "华为昵称", "op", "un"));
  EXPECT_EQ(user.nickname, "华为昵称");
  EXPECT_EQ(notifier->state(), user);
  EXPECT_EQ(test::waitFor(StorageService::loadUser()), user);
  // Not polled, unlike the checks after the logins: the call must have been recorded by the time
  // the sync returns.
  EXPECT_TRUE(analytics->calls.contains("signIn:u1:HUAWEI"));
}

}  // namespace
}  // namespace pellbrook
