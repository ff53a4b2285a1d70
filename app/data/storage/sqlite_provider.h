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

template <class Store>
QCoro::Task<std::shared_ptr<Store>> openStoreOnUserDatabase(std::shared_ptr<state::Ref> ref, QString lost) {
  auto opening = userDatabaseOrNone(std::move(ref), std::move(lost));
  DatabaseHandle db = co_await opening;
  co_return std::make_shared<Store>(std::move(db));
}

// The provider of a store built on the user database (userDatabaseOrNone).
template <class Store>
state::FutureProvider<std::shared_ptr<Store>> storeOnUserDatabase(const QString& lost, const char* name) {
  return state::FutureProvider<std::shared_ptr<Store>>(
      [lost](state::Ref& ref) { return openStoreOnUserDatabase<Store>(ref.shared(), lost); }, QString::fromUtf8(name));
}

// A process-lifetime handle on question.db for the question update check.
class DatabaseService {
 public:
  static QCoro::Task<DatabaseHandle> database();
  static void resetForTesting();
};

}  // namespace pellbrook
