#pragma once

#include <QString>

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

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace pellbrook
