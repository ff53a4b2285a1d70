#pragma once

#include <QSignalSpy>
#include <QStringList>

#include <memory>

#include "core/state/container.h"
#include "support/api_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_model.h"

namespace pellbrook::test {

// An account page's model against the test API server: a container whose auth
// calls and signed-in user go to that server, a router with the page pushed,
// and the snack-bar messages the model told.
class AccountPageTest : public ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    server->on("GET", "/v1/auth/user", [this](const RecordedRequest&) { return ScriptedReply::ok(userJson); });
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authApiServiceProvider.overrideWith(
            [this](state::Ref&) { return std::make_shared<AuthApiService>(*client); }),
        currentUserWithoutAnalytics()});
    router = std::make_unique<AppRouter>(buildRouteTable(), QStringLiteral("/"));
  }

  void TearDown() override {
    container->dispose();
    router.reset();
    ApiTestFixture::TearDown();
  }

  // The user restored from a stored member session (the server's `userJson`).
  std::shared_ptr<CurrentUserNotifier> signIn() {
    storeTokens(server->issueTokens(), /*guest=*/false);
    prefs->setString(QStringLiteral("user_data"), QString::fromStdString(userJson.dump()));
    return restoredUser();
  }
  // A guest session: tokens with the guest flag, nobody signed in.
  std::shared_ptr<CurrentUserNotifier> signInAsGuest() {
    storeTokens(server->issueTokens(), /*guest=*/true);
    return restoredUser();
  }
  // The server signs the phone number in with a new member session and takes
  // the sign-out.
  void serveSignInAndSignOut() {
    server->on("POST", "/v1/auth/login/phone", [this](const RecordedRequest&) {
      const auto tokens = server->issueTokens();
      return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                    {"refresh_token", tokens.refreshToken.toStdString()},
                                    {"sid", "s1"},
                                    {"ver", 2}});
    });
    server->on("POST", "/v1/auth/logout", [](const RecordedRequest&) { return ScriptedReply::ok(); });
  }
  std::shared_ptr<CurrentUserNotifier> restoredUser() {
    auto notifier = container->read(currentUserProvider);
    EXPECT_TRUE(waitUntil([&] { return notifier->restored(); }));
    return notifier;
  }

  // Opens `location` as the user would; the task ends with the page's result.
  QCoro::Task<QVariant> open(const QString& location) { return router->pushForResult(location); }

  // Keeps what `model` tells in `messages`.
  template <class Model>
  void record(Model& model) {
    QObject::connect(&model, &PageModel::message, &model, [this](const QString& text) { messages << text; });
  }
  bool waitForMessage(const QString& text) {
    return waitUntil([&] { return messages.contains(text); });
  }

  std::shared_ptr<state::Container> container;
  std::unique_ptr<AppRouter> router;
  QStringList messages;
  Json userJson = {{"id", "u1"}, {"nickname", "小青"}, {"mobile", "13800000000"}, {"hasPassword", true}};
};

}  // namespace pellbrook::test
