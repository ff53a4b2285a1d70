#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/sqlite/sqlite_database.h"

namespace pellbrook {

using DatabaseHandle = std::shared_ptr<SqliteDatabase>;

QCoro::Task<DatabaseHandle> openQuestionDatabaseProvider(state::Ref& ref);
QCoro::Task<DatabaseHandle> openUserDatabaseProvider(state::Ref& ref);

// The question bank, prepared on its first read (seed, migration, indexes; the
// stage value reports progress) and closed when the provider is disposed.
inline const state::FutureProvider<DatabaseHandle> sqliteProvider(openQuestionDatabaseProvider,
                                                                  QStringLiteral("sqliteProvider"));

// The user database (schema version 1), closed when the provider is disposed.
inline const state::FutureProvider<DatabaseHandle> userSqliteProvider(openUserDatabaseProvider,
                                                                      QStringLiteral("userSqliteProvider"));

// The user database for a store that keeps the user's work on disk, or none
// when it cannot be opened: the store runs on in memory, and the log says
// what `lost` (what is not kept) means for the user.
QCoro::Task<DatabaseHandle> userDatabaseOrNone(std::shared_ptr<state::Ref> ref, QString lost);

// A process-lifetime handle on question.db for the question update check.
class DatabaseService {
 public:
  static QCoro::Task<DatabaseHandle> database();
  static void resetForTesting();
};

}  // namespace pellbrook
