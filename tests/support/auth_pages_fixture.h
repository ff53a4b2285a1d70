/*
 * Builds on the API fixture: once its server, client and stores exist, SetUp makes a container
 * with two overrides, the account service and the current user's notifier. Tests act through that
 * container and `router`, then look at `messages` for what a page model raised and at `stored` for
 * what the secure store holds. TearDown runs in the opposite order.
 */
#pragma once

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

#include "core/state/container.h"
#include "data/session/auth_api_service.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/api_test_fixture.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_model.h"

namespace pellbrook::test {

// The account pages against a test API server: a container whose account
// service talks to it, a router, and the snack-bar messages a page model raised.
class AuthPagesFixture : public ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authServiceOnClient(),
        currentUserProvider.overrideWith([](state::Ref& ref) {
          // Starts from the default collaborators and replaces just the analytics and the two
          // timeouts, 200 ms and 2000 ms.
          auto collaborators = CurrentUserNotifier::Collaborators::defaults();
          collaborators.analytics = std::make_shared<SilentUserSessionAnalytics>();
          collaborators.analyticsTimeout = std::chrono::milliseconds(200);
          collaborators.guestSessionTimeout = std::chrono::milliseconds(2000);
          return std::make_shared<CurrentUserNotifier>(ref.shared(), collaborators);
        })});
  }
  void TearDown() override {
    container->dispose();
    ApiTestFixture::TearDown();
  }

  // Keeps every snack-bar message of `model`.
  template <class Model>
  void recordMessages(Model& model) {
    // The model is also the connection's context, so recording ends with it while the collected
    // texts stay.
    QObject::connect(&model, &PageModel::message, &model, [this](const QString& text) { messages << text; });
  }

  // An absent key gives nullopt, which keeps it distinct from a key stored with an empty value.
  std::optional<QString> stored(const char* key) const {
    const auto& values = store->values();
    const auto it = values.constFind(QString::fromLatin1(key));
    return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
  }

  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  QStringList messages;
};

}  // namespace pellbrook::test
