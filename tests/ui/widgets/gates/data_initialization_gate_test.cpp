#include "ui/widgets/gates/data_initialization_gate_model.h"

#include <gtest/gtest.h>

#include "data/providers/preferences_provider.h"
#include "data/providers/sqlite_provider.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

TEST(DataInitializationGate, OpensOnceTheBankIsPreparedAndTheSubjectRestored) {
  test::TempDataFolder folder;
  auto container = std::make_shared<state::Container>(
      std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences())});
  DataInitializationGateModel gate(container);
  EXPECT_FALSE(gate.ready());
  EXPECT_FALSE(gate.failed());
  ASSERT_TRUE(test::waitUntil([&] { return gate.ready(); }));
  EXPECT_FALSE(gate.failed());
  EXPECT_EQ(gate.finishedSteps(), 1);
  container->dispose();
}

TEST(DataInitializationGate, AFailedPreparationOffersARetryThatRunsItAgain) {
  test::TempDataFolder folder;
  int attempts = 0;
  auto container = std::make_shared<state::Container>(std::vector<state::Override>{
      state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences()),
      sqliteProvider.overrideWith([&](state::Ref&) -> QCoro::Task<DatabaseHandle> {
        ++attempts;
        throw DatabaseError("disk I/O error", 10);
        co_return DatabaseHandle{};
      })});
  DataInitializationGateModel gate(container);
  ASSERT_TRUE(test::waitUntil([&] { return gate.failed(); }));
  EXPECT_FALSE(gate.ready());
  const int before = attempts;
  gate.retry();
  ASSERT_TRUE(test::waitUntil([&] { return attempts > before; }));
  EXPECT_TRUE(gate.failed());
  container->dispose();
}

}  // namespace
