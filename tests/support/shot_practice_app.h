#pragma once
// The app's start-up for a screenshot program that opens the practice screen
// outside the app's own window: the databases in the run's scratch folder,
// the practice services calling a given client, and the page scope of the
// app's router.

#include <QFile>
#include <QString>

#include <memory>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "data/api/api_client.h"
#include "data/storage/database/database_locations.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/sqlite/sqlite_database.h"
#include "support/practice_session_fixture.h"
#include "support/shot_tools.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook::test {

// A writable copy of the app's own seed bank (the one the dev server serves)
// in `scratch`; its path.
inline QString copySeedBank(const ShotScratch& scratch) {
  const QString bank = scratch.filePath(QStringLiteral("question.db"));
  QFile::copy(pellbrook::seedDatabasePath(), bank);
  QFile::setPermissions(bank, QFile::ReadOwner | QFile::WriteOwner);
  return bank;
}

// The question bank at `bankPath` and a fresh user database in `scratch`,
// the app started over them with the practice services calling `client`.
struct ShotPracticeApp {
  ShotPracticeApp(const ShotScratch& scratch, ApiClient* client, const QString& bankPath)
      : questionDb(test::waitFor(SqliteDatabase::open(bankPath, SqliteDatabase::Mode::ReadWrite))),
        userDb(test::waitFor(SqliteDatabase::open(scratch.filePath(QStringLiteral("user_data.db")),
                                            SqliteDatabase::Mode::ReadWriteCreate,
                                            UserDatabaseBootstrap::prepareSchema))),
        bootstrap(scratch.prefs, eventLoopFrameScheduler(), practiceServiceOverrides(client, questionDb, userDb)),
        scope(bootstrap.sharedContainer(), bootstrap.router()) {}

  AppRouter* router() const { return bootstrap.router(); }

  std::shared_ptr<SqliteDatabase> questionDb;
  std::shared_ptr<SqliteDatabase> userDb;
  AppBootstrap bootstrap;
  PageScope scope;
};

}  // namespace pellbrook::test
