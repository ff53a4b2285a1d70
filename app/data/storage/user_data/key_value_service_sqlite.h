#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "data/models/user_data_models.h"

namespace pellbrook {

class SqliteDatabase;

// The app's small text settings in user_data.db's key_value table.
class KeyValueServiceSqlite {
 public:
  explicit KeyValueServiceSqlite(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}

  QCoro::Task<> insertOrUpdate(QString key, QString value);
  QCoro::Task<std::optional<KeyValue>> getById(QString key);
  // The stored text, or `defaultValue` when the key has no row.
  QCoro::Task<QString> getValue(QString key, QString defaultValue = {});
  QCoro::Task<QString> getStrValue(QString key) { return getValue(std::move(key)); }
  // Every key that starts with `prefix` (compared exactly, case included), sorted.
  QCoro::Task<QStringList> keysWithPrefix(QString prefix);
  // Removes the key's row; nothing when there is none.
  QCoro::Task<> remove(QString key);
  // The database file the values live in ("" without a database).
  QString databasePath() const;

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace pellbrook
