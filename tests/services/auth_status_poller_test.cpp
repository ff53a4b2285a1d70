/*
 * Polls a scripted server for the sign-in status and checks what each reply does to the
 * authentication state and to the log. A poll goes through the real AuthApiService, and a reply
 * that calls for a logout ends up in the AuthStateNotifier of the same container, where the tests
 * read it. A reply has to be scripted before poll() is called. The last test looks at the timer
 * alone and runs no poll.
 */
#include "services/auth_status_poller.h"

#include <gtest/gtest.h>

#include "data/session/auth_api_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/auth_state_provider.h"
#include "support/api_test_fixture.h"
#include "support/qt_printers.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

class AuthStatusPollerTest : public test::ApiTestFixture {
 protected:
  // The base comes first, since it provides the server and client used here. The poller is
  // overridden to fetch through that client, and its lambda holds the API service by shared
  // pointer, which keeps it alive as long as the poller may call it.
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), /*guest=*/false);
    auto api = std::make_shared<AuthApiService>(*client);
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authStatusPollerProvider.overrideWith([api](state::Ref& ref) {
          return std::make_shared<AuthStatusPoller>(forcedLogoutInto(ref), [api] { return api->getStatus(); });
        })});
    LogUtils::setSinkForTesting([this](const QString& line) { lines << line; });
  }
  // The log sink captures this fixture, so it is removed before anything is torn down. The
  // container goes before the base, because its poller works through the base's client.
  void TearDown() override {
    LogUtils::setSinkForTesting(nullptr);
    container->dispose();
    ApiTestFixture::TearDown();
  }
  void replyStatus(const Json& data) { server->replyJson("GET", "/v1/auth/status", ScriptedReply::ok(data).json); }
  std::shared_ptr<AuthStateNotifier> authState() { return container->read(authStateProvider); }
  std::shared_ptr<AuthStatusPoller> poller() { return container->read(authStatusPollerProvider); }
  // Looks for the text anywhere in a line. Lines pile up for the whole test, so a check that
  // something was not logged must come before the step that logs it.
  bool logged(const QString& text) const {
    for (const QString& line : lines) {
      if (line.contains(text)) return true;
    }
    return false;
  }

  std::shared_ptr<state::Container> container;
  QStringList lines;
};

// A true ver_mismatch decides before session_status is looked at, and the status is compared
// without regard to case. A field of the wrong type fails the whole poll: with "ver" as text, even
// a true ver_mismatch causes no logout.
TEST_F(AuthStatusPollerTest, ForcedLogoutReasonsFollowThePollReply) {
  struct Case {
    const char* what;
    Json data;
    bool before;  // the state was already willLogout ("earlier") before the poll
    AuthStatus status;
    std::optional<QString> reason;
  };
  const std::vector<Case> cases = {
      {"flag wins over the status", Json{{"ver", 3}, {"session_status", "revoked"}, {"ver_mismatch", true}}, false,
       AuthStatus::willLogout, QStringLiteral("ver_mismatch")},
      {"will revoke, any case", Json{{"session_status", "WillRevoke"}}, false, AuthStatus::willLogout,
       QStringLiteral("session_revoked")},
      {"revoked", Json{{"session_status", "revoked"}, {"ver_mismatch", false}}, false, AuthStatus::willLogout,
       QStringLiteral("session_revoked")},
      {"active", Json{{"ver", 3}, {"session_status", "active"}, {"ver_mismatch", false}}, false, AuthStatus::normal,
       std::nullopt},
      {"nothing said: untouched", Json{{"ver", 3}}, false, AuthStatus::normal, std::nullopt},
      {"nothing said: a pending logout stays", Json::object(), true, AuthStatus::willLogout,
       QStringLiteral("earlier")},
      {"normal reply never clears a pending logout", Json{{"session_status", "active"}}, true, AuthStatus::willLogout,
       QStringLiteral("earlier")},
      {"ver as text fails the poll", Json{{"ver", "3"}, {"ver_mismatch", true}}, false, AuthStatus::normal,
       std::nullopt},
      {"flag as text fails the poll", Json{{"ver_mismatch", "true"}}, false, AuthStatus::normal, std::nullopt},
  };
  for (const auto& c : cases) {
    // All cases share one container, so each sets its own starting state; without the reset a
    // logout from the case before would remain. No poll gives "earlier" as a reason, so a pending
    // logout that was overwritten would show.
    if (c.before) {
      authState()->enterWillLogout(QStringLiteral("earlier"));
    } else {
      authState()->reset();
    }
    replyStatus(c.data);
    test::waitFor(poller()->poll());
    EXPECT_EQ(authState()->state().status, c.status) << c.what;
    EXPECT_EQ(authState()->state().reason, c.reason) << c.what;
  }
  EXPECT_TRUE(logged(QStringLiteral("⚠️ [AuthStatusPoller] 轮询失败: "))) << "a malformed reply is logged";
}

// Server version 6 against stored version 5 still ends in the normal line: differing numbers alone
// force no logout. The log shows the status in lower case and a missing flag as null.
TEST_F(AuthStatusPollerTest, APollLogsTheServerAndStoredVersions) {
  test::waitFor(SecureStorageService::saveVer(5));
  replyStatus(Json{{"ver", 6}, {"session_status", "Active"}});
  test::waitFor(poller()->poll());
  const QStringList expected = {"🔍 [AuthStatusPoller] 轮询结果:", "   serverVer: 6, localVer: 5",
                                "   sessionStatus: active", "   verMismatch: null",
                                "✅ [AuthStatusPoller] 认证状态正常"};
  for (const QString& text : expected) EXPECT_TRUE(logged(text)) << text.toStdString();
}

TEST_F(AuthStatusPollerTest, FailedOrMalformedPollsChangeNothing) {
  // A successful reply whose body is an array, so there are no fields to read.
  server->replyJson("GET", "/v1/auth/status", Json::array({1, 2}), 200, /*seal=*/true);
  test::waitFor(poller()->poll());
  EXPECT_EQ(authState()->state().status, AuthStatus::normal);
  EXPECT_FALSE(logged(QStringLiteral("轮询失败"))) << "a body that is not a map is ignored silently";

  // Destroying the server makes the request itself fail, which is logged, unlike the array above.
  server.reset();  // unreachable
  test::waitFor(poller()->poll());
  EXPECT_EQ(authState()->state().status, AuthStatus::normal);
  EXPECT_TRUE(logged(QStringLiteral("⚠️ [AuthStatusPoller] 轮询失败: ")));
}

TEST_F(AuthStatusPollerTest, StartingTwiceKeepsOneTimerAndStoppingIsSafe) {
  auto p = poller();
  p->stopPolling();  // nothing running: nothing happens
  EXPECT_FALSE(p->polling());
  p->startPolling();
  p->startPolling();
  // The timers are children of the poller, so a second one from the repeated start would be
  // counted here.
  const auto timers = p->findChildren<QTimer*>();
  ASSERT_EQ(timers.size(), 1);
  EXPECT_TRUE(timers.front()->isActive());
  EXPECT_EQ(timers.front()->intervalAsDuration(), AuthStatusPoller::kInterval);
  EXPECT_FALSE(timers.front()->isSingleShot());
  EXPECT_EQ(server->requestCount("/v1/auth/status"), 0) << "no poll at the start itself";
  p->stopPolling();
  EXPECT_FALSE(p->polling());
  // No event loop runs after stopPolling(), so a timer merely handed to deleteLater() would still
  // be found as a child.
  EXPECT_TRUE(p->findChildren<QTimer*>().isEmpty());
}

}  // namespace
}  // namespace pellbrook
