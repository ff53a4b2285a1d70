// The app's own account layer (account service, signed-in user, status poll,
// server configuration) against the dev server.
#include <gtest/gtest.h>

#include <QTest>

#include "data/session/auth_api_service.h"
#include "data/areas/catalogue/init_api_service.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/auth_state_provider.h"
#include "data/session/current_user_provider.h"
#include "services/auth_status_poller.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

const QString kAccountPhone = QStringLiteral("13900000000");
const QString kAccountPassword = QStringLiteral("secret-pass-2");

// Puts the service from authServiceOnClient and a status poller on the fixture's client, so that
// sign-in, polling and sign-out all meet the same dev server.
class AppAccountFlowTest : public test::DevServerTest {
 protected:
  // The poller's callback captures the shared pointer by value, which keeps the service alive as
  // long as the poller may call it. What a poll finds is passed to forcedLogoutInto, which is tied
  // to this container's ref.
  void SetUp() override {
    DevServerTest::SetUp();
    auto api = std::make_shared<AuthApiService>(*client);
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authServiceOnClient(),
        authStatusPollerProvider.overrideWith([api](state::Ref& ref) {
          return std::make_shared<AuthStatusPoller>(forcedLogoutInto(ref), [api] { return api->getStatus(); });
        })});
  }
  void TearDown() override {
    container->dispose();
    DevServerTest::TearDown();
  }
  // Returns nullopt for a missing key, which keeps it apart from a key stored with an empty value.
  std::optional<QString> stored(const char* key) const {
    const auto it = store->values().constFind(QString::fromLatin1(key));
    return it == store->values().constEnd() ? std::nullopt : std::optional<QString>(*it);
  }

  std::shared_ptr<state::Container> container;
};

TEST_F(AppAccountFlowTest, SignInPollAndSignOutEndTheServerSession) {
  registerAccount(kAccountPhone, kAccountPassword);
  auto user = container->read(currentUserProvider);
  ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
  EXPECT_FALSE(user->signedIn());

  test::waitFor(user->login(kAccountPhone, kAccountPassword));
  ASSERT_TRUE(user->state());
  EXPECT_EQ(user->state()->nickname, "新同学");
  EXPECT_EQ(user->state()->mobile, kAccountPhone);
  EXPECT_EQ(stored("is_guest"), "false");
  // Copied before the sign-out, because the guest session that follows stores tokens of its own.
  const QString userToken = *stored("access_token");

  // Runs one poll by hand, so the check does not depend on a timer.
  test::waitFor(container->read(authStatusPollerProvider)->poll());
  EXPECT_EQ(container->read(authStateProvider)->state().status, AuthStatus::normal) << "an active session";

  test::waitFor(user->logout());
  EXPECT_FALSE(user->signedIn());
  // The guest session may arrive after logout has finished, hence the wait. It has to be in place
  // before the old token is saved below, or it could overwrite that token.
  ASSERT_TRUE(test::waitUntil([&] { return stored("is_guest") == QStringLiteral("true"); }))
      << "a guest content session follows the sign-out";
  EXPECT_EQ(stored("explicitly_signed_out"), "true");

  // The signed-out session is over on the server: its token is refused.
  test::waitFor(SecureStorageService::saveAccessToken(userToken));
  // With the old token back in storage the request is made as the signed-out user; with the
  // guest's token it would succeed.
  EXPECT_THROW(test::waitFor(client->get(QStringLiteral("/v1/auth/user"))), ApiError);
}

TEST_F(AppAccountFlowTest, TheServerConfigurationComesFromTheInitRoute) {
  const Json guest = post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}});
  keepTokens(guest, true);
  // Built for a fixed date, so the default countdown is known to be a placeholder that the
  // server's value should replace.
  const ServerConfig defaults = ServerConfig::defaults(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
  ServerConfigNotifier config(fetchInitData(std::make_shared<InitApiService>(*client)), defaults);
  // The countdown moving away from its default is the sign that the fetched configuration has
  // arrived, as the notifier starts out with the defaults.
  ASSERT_TRUE(test::waitUntil([&] { return config.state().examCountdown != defaults.examCountdown; }));
  EXPECT_TRUE(config.state().examCountdown.endsWith(QStringLiteral("天"))) << config.state().examCountdown.toStdString();
  EXPECT_FALSE(config.state().showsVideoAndReviewRewards);
}

}  // namespace
}  // namespace pellbrook
