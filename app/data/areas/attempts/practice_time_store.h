#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"

namespace pellbrook {

class SqliteDatabase;

// The time spent on each practice record on this machine (`practice_time`,
// one row per record id), so that a continued set goes on from it. The
// position the server keeps for a record says nothing of time.
class PracticeTimeStore {
 public:
  explicit PracticeTimeStore(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}

  bool available() const { return db_ != nullptr; }
  // Keeps `seconds` unless more is kept already: time on a record only grows,
  // so a write that lands late never takes time back.
  QCoro::Task<> keep(QString examId, qint64 seconds);
  // None when nothing is kept, or without a database.
  QCoro::Task<std::optional<qint64>> find(QString examId);

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

// The store on the user database; a database that cannot be opened gives a
// store that keeps nothing (logged).
extern const state::FutureProvider<std::shared_ptr<PracticeTimeStore>> practiceTimeStoreProvider;

}  // namespace pellbrook
