#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/async/clock.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "core/state/container.h"
#include "data/api/api_client.h"
#include "support/test_api_server.h"

namespace pellbrook::test {

// A test with its own API server, client, in-memory secure store, preferences
// in a temporary folder, a fake clock and recorded auth hook calls.
class ApiTestFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores a token pair as a sign-in would; `guest` sets the guest flag.
  void storeTokens(const TestApiServer::Tokens& tokens, bool guest);
  void cacheSignedInUser();
  std::optional<QString> storedAccessToken();
  qint64 nowSeconds() const { return clock->nowMs() / 1000; }

  // `authServiceProvider` answering through `client` (the one there is when the
  // service is built) with the secure store's device id.
  state::Override authServiceOnClient();
  // `currentUserProvider` as the app has it, with analytics that record nothing.
  static state::Override currentUserWithoutAnalytics();
  // The owner of the user's server data fixed to `userId` (none: a guest), for
  // tests that sign nobody in.
  static state::Override fixedUserDataOwner(std::optional<QString> userId = std::nullopt);

  // Starts every task before awaiting the first, as concurrent callers would.
  static QCoro::Task<std::vector<ApiResponse>> whenAll(std::vector<QCoro::Task<ApiResponse>> tasks);

  QTemporaryDir dir;
  std::shared_ptr<PreferencesStore> prefs;
  std::shared_ptr<MemorySecureStore> store;
  std::shared_ptr<FakeClock> clock;
  std::unique_ptr<TestApiServer> server;
  std::unique_ptr<ApiClient> client;
  QStringList authEvents;
  int sessionExpiredCalls = 0;
};

}  // namespace pellbrook::test
