#pragma once

// The dev server with the app's own services over it: the local question bank
// is the seed the app ships (the one the dev server serves), a fresh user
// database, and the overrides that point the practice, statistics, start-up
// data and account services at the fixture's client.

#include <memory>
#include <vector>

#include "support/api_service.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "support/data_folder_fixture.h"
#include "support/dev_server_fixture.h"
#include "support/practice_session_fixture.h"
#include "support/wait.h"

namespace pellbrook::test {

class DevServerAppTest : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    const QString bank = dir.filePath(QStringLiteral("question.db"));
    writeFile(bank, seedDatabaseBytes());
    questionDb = test::waitFor(SqliteDatabase::open(bank, SqliteDatabase::Mode::ReadWrite));
    userDb = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user_data.db")),
                                          SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema));
  }

  void TearDown() override {
    questionDb.reset();
    userDb.reset();
    DevServerTest::TearDown();
  }

  // The app's services over the dev server and the two databases.
  std::vector<state::Override> appOverrides() {
    ApiClient* c = client.get();
    std::vector<state::Override> overrides = practiceServiceOverrides(c, questionDb, userDb);
    overrides.push_back(
        initApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<InitApiService>(*c); }));
    overrides.push_back(
        statsApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<StatsApiService>(*c); }));
    overrides.push_back(
        questionsApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<QuestionsApiService>(*c); }));
    overrides.push_back(serverConfigFetchProvider.overrideWith(
        [c](state::Ref&) { return fetchInitData(std::make_shared<InitApiService>(*c)); }));
    overrides.push_back(authServiceOnClient());
    return overrides;
  }

  std::shared_ptr<SqliteDatabase> questionDb;
  std::shared_ptr<SqliteDatabase> userDb;
};

}  // namespace pellbrook::test
